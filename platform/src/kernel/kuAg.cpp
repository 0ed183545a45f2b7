/*
 * Finds the smallest prime not below a number, and reports tagged misuse messages through ku_err.
 */
#include "zym/kernel/kuAg.h"

#include <string>

#include "zym/kernel/kuErr.h"

int ku_agPrime(int n)
{
    if (n <= 2) return 2;
    // n | 1 makes an even start odd: 8 tries 9, then returns 11.
    for (int p = n | 1;; p += 2) {
        bool prime = true;
        for (int d = 3; d <= p / d; d += 2) {
            if (p % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) return p;
    }
}

void ku_agFail(const char* tag, const char* what)
{
    std::string text = std::string(tag ? tag : "ku_ag") + ": " + (what ? what : "misuse");
    ku_err::ku_assertFail(text.c_str());
}
