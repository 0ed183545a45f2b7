/*
 * Sorts an array of fixed-size records in place and stably, by merge sort with insertion sort for
 * runs of up to 12. ku_sort allocates the work buffers once and the whole recursion shares them.
 * Records are moved with memcpy, so they must be trivially copyable.
 */
#include "zym/kernel/kuSort.h"

#include <cstring>
#include <vector>

namespace {

struct Sorter {
    int size;
    int (*cmp)(const void*, const void*);
    unsigned char* tmp;

    unsigned char* at(unsigned char* p, int i) const { return p + static_cast<std::size_t>(i) * size; }

    // Stable insertion sort of n records: small runs.
    void insertion(unsigned char* a, int n, unsigned char* hold) const
    {
        for (int i = 1; i < n; ++i) {
            if (cmp(at(a, i - 1), at(a, i)) <= 0) continue;
            std::memcpy(hold, at(a, i), size);
            int j = i;
            while (j > 0 && cmp(at(a, j - 1), hold) > 0) {
                std::memcpy(at(a, j), at(a, j - 1), size);
                --j;
            }
            std::memcpy(at(a, j), hold, size);
        }
    }

    void sort(unsigned char* a, int n, unsigned char* hold)
    {
        if (n <= 12) {
            insertion(a, n, hold);
            return;
        }
        const int h = n / 2;
        sort(a, h, hold);
        sort(at(a, h), n - h, hold);
        // Already in order: nothing to merge.
        if (cmp(at(a, h - 1), at(a, h)) <= 0) return;
        // Only the left half is copied out. The write position is k = i + (j - h), which never
        // passes j because i <= h, so no unread right record is overwritten.
        std::memcpy(tmp, a, static_cast<std::size_t>(h) * size);
        int i = 0, j = h, k = 0;
        // Left records win ties, which keeps the sort stable.
        while (i < h && j < n) {
            if (cmp(at(a, j), at(tmp, i)) < 0)
                std::memcpy(at(a, k++), at(a, j++), size);
            else
                std::memcpy(at(a, k++), at(tmp, i++), size);
        }
        // Right records left over are already in place; only left ones need copying back.
        if (i < h) std::memcpy(at(a, k), at(tmp, i), static_cast<std::size_t>(h - i) * size);
    }
};

}  // namespace

void ku_sort(void* base, int count, int size, int (*cmp)(const void*, const void*))
{
    if (!base || count < 2 || size <= 0 || !cmp) return;
    // The largest left half is count / 2 records, at the top level.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(count / 2 + 1) * size);
    std::vector<unsigned char> hold(static_cast<std::size_t>(size));
    Sorter s{size, cmp, buffer.data()};
    s.sort(static_cast<unsigned char*>(base), count, hold.data());
}
