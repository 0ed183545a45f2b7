// The kernel's sort: a stable merge sort over an array of fixed-size records, in
// ascending comparator order (equal records keep their input order), with the same
// result everywhere.
#ifndef ZYM_KERNEL_KUSORT_H
#define ZYM_KERNEL_KUSORT_H

// Sorts count records of size bytes at base. Records are moved as bytes, as with
// the C library's qsort.
void ku_sort(void* base, int count, int size, int (*cmp)(const void*, const void*));

#endif
