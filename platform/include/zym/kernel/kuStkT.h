// The kernel's stack: a ku_VecT whose last entry is the top.
#ifndef ZYM_KERNEL_KUSTKT_H
#define ZYM_KERNEL_KUSTKT_H

#include <utility>

#include "zym/kernel/kuVecT.h"

template <class T>
class ku_StkT : public ku_VecT<T> {
public:
    ku_StkT() = default;
    explicit ku_StkT(int capacity) : ku_VecT<T>(capacity) {}

    void push(const T& value) { this->append(value); }
    void push(T&& value) { this->append(std::move(value)); }
    // Removes and returns the top; an empty stack is a "bounds violation".
    T pop()
    {
        T value = std::move(this->at(this->size_ - 1));
        --this->size_;
        return value;
    }
    // The top entry; an empty stack is a "bounds violation".
    T& top() { return this->at(this->size_ - 1); }
    const T& top() const { return this->get(this->size_ - 1); }
    bool empty() const { return this->size_ == 0; }
    void clear() { this->size_ = 0; }
};

#endif
