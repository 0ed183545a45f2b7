/*
 * Counts the set bits, word by word.
 */
#include "zym/kernel/kuBitv.h"

int ku_bitv::count() const
{
    int n = 0;
    for (std::uint64_t w : words_) {
        while (w) {
            // Clears the lowest set bit: 12 becomes 8.
            w &= w - 1;
            ++n;
        }
    }
    return n;
}
