// The kernel's growable vector.
//
// Reads are checked, writes grow:
//  - a READ (const operator[], get, at, back) of an index below 0 or at or beyond
//    size() fails with the kernel error "bounds violation";
//  - a WRITE (non-const operator[], set, append) of an index below 0 fails the same
//    way; an index at or beyond the capacity first grows the capacity to
//    max(index + 5, 2 x capacity); an index at or beyond size() makes the size
//    index + 1.
// Entries past the last written one keep whatever they held (value-initialised
// when the storage was first made), so shrinking with setSize() and writing again
// further out brings the old values back into view.
//
// The non-const operator[] is the growing access: on a non-const vector,
// `v[i] = x` grows, and so does a plain read `x = v[i]`. Code that must see the
// "bounds violation" for a missing entry reads through get(i), at(i) or a const
// reference.
#ifndef ZYM_KERNEL_KUVECT_H
#define ZYM_KERNEL_KUVECT_H

#include <utility>

// Raises "bounds violation"; kept out of line so the checked accessors stay small.
[[noreturn]] void ku_vecBoundsFail();

template <class T>
class ku_VecT {
public:
    typedef T value_type;

    ku_VecT() : ku_VecT(5) {}
    explicit ku_VecT(int capacity)
        : data_(capacity > 0 ? new T[capacity]() : nullptr), size_(0), capacity_(capacity > 0 ? capacity : 0)
    {
    }
    ku_VecT(const ku_VecT& other)
        : data_(other.capacity_ > 0 ? new T[other.capacity_]() : nullptr), size_(other.size_),
          capacity_(other.capacity_)
    {
        for (int i = 0; i < size_; ++i) data_[i] = other.data_[i];
    }
    ku_VecT(ku_VecT&& other) noexcept : data_(other.data_), size_(other.size_), capacity_(other.capacity_)
    {
        other.data_ = nullptr;
        other.size_ = 0;
        other.capacity_ = 0;
    }
    ku_VecT& operator=(const ku_VecT& other)
    {
        if (this != &other) {
            T* fresh = other.capacity_ > 0 ? new T[other.capacity_]() : nullptr;
            for (int i = 0; i < other.size_; ++i) fresh[i] = other.data_[i];
            delete[] data_;
            data_ = fresh;
            size_ = other.size_;
            capacity_ = other.capacity_;
        }
        return *this;
    }
    ku_VecT& operator=(ku_VecT&& other) noexcept
    {
        if (this != &other) {
            delete[] data_;
            data_ = other.data_;
            size_ = other.size_;
            capacity_ = other.capacity_;
            other.data_ = nullptr;
            other.size_ = 0;
            other.capacity_ = 0;
        }
        return *this;
    }
    ~ku_VecT() { delete[] data_; }

    int size() const { return size_; }
    int capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }

    // Checked read.
    const T& operator[](int i) const
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(size_)) ku_vecBoundsFail();
        return data_[i];
    }
    // Growing access (see the file comment).
    T& operator[](int i)
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(size_)) extendTo(i);
        return data_[i];
    }
    // Checked read, also on a non-const vector.
    const T& get(int i) const { return (*this)[i]; }
    // Checked reference to an existing entry (no growth), for changes in place.
    T& at(int i)
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(size_)) ku_vecBoundsFail();
        return data_[i];
    }
    const T& at(int i) const { return (*this)[i]; }
    // Growing write.
    void set(int i, const T& value) { (*this)[i] = value; }
    void set(int i, T&& value) { (*this)[i] = std::move(value); }
    void append(const T& value) { (*this)[size_] = value; }
    void append(T&& value) { (*this)[size_] = std::move(value); }
    // Last entry (checked).
    T& back() { return at(size_ - 1); }
    const T& back() const { return (*this)[size_ - 1]; }

    // Sets the size; entries between the old and the new size keep their values.
    void setSize(int n)
    {
        if (n < 0) ku_vecBoundsFail();
        if (n > capacity_) reserveFor(n - 1);
        size_ = n;
    }
    void clear() { size_ = 0; }
    // Makes room for at least n entries (the size does not change).
    void reserve(int n)
    {
        if (n > capacity_) reallocate(n);
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void swap(ku_VecT& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

protected:
    // Write at i >= size_ (or i < 0): grows capacity and size.
    void extendTo(int i)
    {
        if (i < 0) ku_vecBoundsFail();
        if (i >= capacity_) reserveFor(i);
        size_ = i + 1;
    }
    void reserveFor(int i)
    {
        int grown = 2 * capacity_;
        reallocate(i + 5 > grown ? i + 5 : grown);
    }
    void reallocate(int newCapacity)
    {
        T* fresh = new T[newCapacity]();
        // Every existing slot is carried over, not only the first size_ ones, so that
        // entries past the current size keep their values.
        for (int k = 0; k < capacity_; ++k) fresh[k] = std::move(data_[k]);
        delete[] data_;
        data_ = fresh;
        capacity_ = newCapacity;
    }

    T* data_;
    int size_;
    int capacity_;
};

#endif
