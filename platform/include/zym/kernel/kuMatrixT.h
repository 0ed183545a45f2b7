// The kernel's growable row-major matrix.
//
// Like ku_VecT, reads are checked and writes grow:
//  - a READ (const M[i][j], get, at) outside [0, rows) x [0, cols) fails with the
//    kernel error "kuMatdBounds1";
//  - a WRITE (non-const M[i][j], ref, set) at a negative index fails the same way;
//    an index at or beyond a dimension's capacity grows that capacity to
//    max(index + 20, 3 x capacity / 2), and the logical size of each dimension
//    becomes at least index + 1.
// New storage is zero (value-initialised); entries outside the logical size keep
// what they held. On a non-const matrix M[i][j] is the growing access, for reads
// too: use get(i, j), at(i, j) or a const reference for checked reads.
//
// Storage is one block; entry (i, j) lives at data()[i * stride() + j].
#ifndef ZYM_KERNEL_KUMATRIXT_H
#define ZYM_KERNEL_KUMATRIXT_H

#include <utility>

// Raises "kuMatdBounds1"; out of line so the accessors stay small.
[[noreturn]] void ku_matBoundsFail();

template <class T>
class ku_MatrixT {
public:
    typedef T value_type;

    // A checked, read-only row.
    class ConstRow {
    public:
        ConstRow(const T* row, int cols) : row_(row), cols_(cols) {}
        const T& operator[](int j) const
        {
            if (static_cast<unsigned>(j) >= static_cast<unsigned>(cols_)) ku_matBoundsFail();
            return row_[j];
        }

    private:
        const T* row_;
        int cols_;
    };
    // A row of growing access.
    class Row {
    public:
        Row(ku_MatrixT* m, int i) : m_(m), i_(i) {}
        T& operator[](int j) const { return m_->ref(i_, j); }

    private:
        ku_MatrixT* m_;
        int i_;
    };

    ku_MatrixT() = default;
    ku_MatrixT(int rows, int cols)
    {
        if (rows < 0 || cols < 0) ku_matBoundsFail();
        reallocate(rows, cols);
        rows_ = rows;
        cols_ = cols;
    }
    ku_MatrixT(const ku_MatrixT& other) { copyFrom(other); }
    ku_MatrixT(ku_MatrixT&& other) noexcept { take(other); }
    ku_MatrixT& operator=(const ku_MatrixT& other)
    {
        if (this != &other) {
            delete[] data_;
            data_ = nullptr;
            copyFrom(other);
        }
        return *this;
    }
    ku_MatrixT& operator=(ku_MatrixT&& other) noexcept
    {
        if (this != &other) {
            delete[] data_;
            take(other);
        }
        return *this;
    }
    ~ku_MatrixT() { delete[] data_; }

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    int rowCapacity() const { return rowCap_; }
    int colCapacity() const { return colCap_; }
    // Distance between the starts of two rows in data().
    int stride() const { return colCap_; }

    ConstRow operator[](int i) const
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(rows_)) ku_matBoundsFail();
        return ConstRow(data_ + static_cast<long>(i) * colCap_, cols_);
    }
    Row operator[](int i) { return Row(this, i); }

    // Checked read.
    const T& get(int i, int j) const
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(rows_) ||
            static_cast<unsigned>(j) >= static_cast<unsigned>(cols_))
            ku_matBoundsFail();
        return data_[static_cast<long>(i) * colCap_ + j];
    }
    // Checked reference to an existing entry (no growth).
    T& at(int i, int j)
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(rows_) ||
            static_cast<unsigned>(j) >= static_cast<unsigned>(cols_))
            ku_matBoundsFail();
        return data_[static_cast<long>(i) * colCap_ + j];
    }
    const T& at(int i, int j) const { return get(i, j); }
    // Growing access.
    T& ref(int i, int j)
    {
        if (static_cast<unsigned>(i) >= static_cast<unsigned>(rows_) ||
            static_cast<unsigned>(j) >= static_cast<unsigned>(cols_))
            extendTo(i, j);
        return data_[static_cast<long>(i) * colCap_ + j];
    }
    void set(int i, int j, const T& value) { ref(i, j) = value; }

    // Sets the logical size; capacity grows to exactly what is needed.
    void resize(int rows, int cols)
    {
        if (rows < 0 || cols < 0) ku_matBoundsFail();
        if (rows > rowCap_ || cols > colCap_)
            reallocate(rows > rowCap_ ? rows : rowCap_, cols > colCap_ ? cols : colCap_);
        rows_ = rows;
        cols_ = cols;
    }
    // Sets every entry inside the logical size.
    void fill(const T& value)
    {
        for (int i = 0; i < rows_; ++i)
            for (int j = 0; j < cols_; ++j) data_[static_cast<long>(i) * colCap_ + j] = value;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    T* rowData(int i) { return data_ + static_cast<long>(i) * colCap_; }
    const T* rowData(int i) const { return data_ + static_cast<long>(i) * colCap_; }

private:
    void extendTo(int i, int j)
    {
        if (i < 0 || j < 0) ku_matBoundsFail();
        if (i >= rowCap_ || j >= colCap_) reallocate(grown(i, rowCap_), grown(j, colCap_));
        if (i >= rows_) rows_ = i + 1;
        if (j >= cols_) cols_ = j + 1;
    }
    static int grown(int index, int capacity)
    {
        if (index < capacity) return capacity;
        int a = index + 20, b = 3 * capacity / 2;
        return a > b ? a : b;
    }
    void reallocate(int rowCap, int colCap)
    {
        T* fresh = new T[static_cast<long>(rowCap) * colCap]();
        // The whole old block is carried over so entries outside the logical size
        // keep their values, as in ku_VecT.
        for (int i = 0; i < rowCap_; ++i)
            for (int j = 0; j < colCap_; ++j)
                fresh[static_cast<long>(i) * colCap + j] = std::move(data_[static_cast<long>(i) * colCap_ + j]);
        delete[] data_;
        data_ = fresh;
        rowCap_ = rowCap;
        colCap_ = colCap;
    }
    void copyFrom(const ku_MatrixT& other)
    {
        long n = static_cast<long>(other.rowCap_) * other.colCap_;
        data_ = n > 0 ? new T[n]() : nullptr;
        for (long k = 0; k < n; ++k) data_[k] = other.data_[k];
        rows_ = other.rows_;
        cols_ = other.cols_;
        rowCap_ = other.rowCap_;
        colCap_ = other.colCap_;
    }
    void take(ku_MatrixT& other)
    {
        data_ = other.data_;
        rows_ = other.rows_;
        cols_ = other.cols_;
        rowCap_ = other.rowCap_;
        colCap_ = other.colCap_;
        other.data_ = nullptr;
        other.rows_ = other.cols_ = other.rowCap_ = other.colCap_ = 0;
    }

    T* data_ = nullptr;
    int rows_ = 0;
    int cols_ = 0;
    int rowCap_ = 0;
    int colCap_ = 0;
};

#endif
