// The kernel's general hash table of entries.
//
// A table is built with a hash function, a comparator (0 when two entries are
// equal) and a size hint. Entries derive from ku_hte; ku_ptrHte is keyed by an
// address and hashed/compared by ku_ptrHash/ku_ptrComp. Once inserted, an entry
// belongs to the table: ku_emptyHash() and the destructor delete the entries still
// held. An entry that ku_aHash refused (an equal one was already there) stays the
// caller's.
#ifndef ZYM_KERNEL_KUHASH_H
#define ZYM_KERNEL_KUHASH_H

#include <vector>

// Base of every hash entry.
class ku_hte {
public:
    virtual ~ku_hte() = default;
};

// An entry keyed by an address, with an optional payload.
class ku_ptrHte : public ku_hte {
public:
    explicit ku_ptrHte(const void* key, void* value = nullptr) : key(key), value(value) {}
    const void* key;
    void* value;
};

typedef unsigned long (*ku_hashFunc)(const ku_hte* entry);
typedef int (*ku_hashComp)(const ku_hte* a, const ku_hte* b);

// Hash and comparator of ku_ptrHte entries.
unsigned long ku_ptrHash(const ku_hte* entry);
int ku_ptrComp(const ku_hte* a, const ku_hte* b);

class ku_hash {
public:
    ku_hash(ku_hashFunc hash, ku_hashComp comp, int size);
    ku_hash(const ku_hash&) = delete;
    ku_hash& operator=(const ku_hash&) = delete;
    ~ku_hash();

    // Inserts entry: null when it was inserted, else the equal entry already there
    // (entry is then not inserted).
    ku_hte* ku_aHash(ku_hte* entry);
    // The stored entry equal to probe, or null.
    ku_hte* ku_fHash(const ku_hte* probe) const;
    // Removes and returns the stored entry equal to probe (null when absent); the
    // caller owns it again.
    ku_hte* ku_dHash(const ku_hte* probe);
    // Removes every entry, deleting them when asked.
    void ku_emptyHash(bool deleteEntries = true);
    int count() const { return count_; }

    // Calls f(entry) for every stored entry (table order).
    template <class F>
    void forEach(F f) const
    {
        for (ku_hte* e : slots_)
            if (e) f(e);
    }

private:
    std::size_t home(const ku_hte* e) const { return static_cast<std::size_t>(hash_(e) % slots_.size()); }
    long locate(const ku_hte* probe) const;
    void rehash(std::size_t n);

    ku_hashFunc hash_;
    ku_hashComp comp_;
    std::vector<ku_hte*> slots_;
    int count_ = 0;
};

#endif
