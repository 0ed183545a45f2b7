// The kernel's fixed-length bit vector; every bit starts clear.
#ifndef ZYM_KERNEL_KUBITV_H
#define ZYM_KERNEL_KUBITV_H

#include <cstdint>
#include <vector>

#include "zym/kernel/kuVecT.h"

class ku_bitv {
public:
    ku_bitv() = default;
    explicit ku_bitv(int length) : length_(length > 0 ? length : 0), words_((length_ + 63) / 64, 0) {}

    int length() const { return length_; }
    // An index outside [0, length) is a "bounds violation".
    void set(int i) { words_[check(i) >> 6] |= bit(i); }
    void clear(int i) { words_[check(i) >> 6] &= ~bit(i); }
    void assign(int i, bool on) { on ? set(i) : clear(i); }
    bool test(int i) const { return (words_[check(i) >> 6] & bit(i)) != 0; }
    void clearAll()
    {
        for (std::uint64_t& w : words_) w = 0;
    }
    // Number of set bits.
    int count() const;

private:
    unsigned check(int i) const
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(length_)) ku_vecBoundsFail();
        return static_cast<unsigned>(i);
    }
    static std::uint64_t bit(int i) { return std::uint64_t(1) << (i & 63); }

    int length_ = 0;
    std::vector<std::uint64_t> words_;
};

#endif
