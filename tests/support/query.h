// Test support: a query that deletes itself.
//
//     zt::QueryPtr qp;                        // an empty query, qp.q
//     db_QAtom* a = dq_addQAtom(qp.q, nullptr);
//     zt::QueryPtr made(dm_convertFragToQuery(...));   // takes a query over (null too)
#ifndef ZYM_TESTS_SUPPORT_QUERY_H
#define ZYM_TESTS_SUPPORT_QUERY_H

#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"

namespace zt {

// Owns a new query and deletes it (du_deleteFrag) at the end of the scope.
struct QueryPtr {
    db_Query* q = db_cQuery();
    QueryPtr() = default;
    explicit QueryPtr(db_Query* adopt) : q(adopt) {}
    QueryPtr(const QueryPtr&) = delete;
    QueryPtr& operator=(const QueryPtr&) = delete;
    ~QueryPtr()
    {
        db_Frag* f = q;
        if (f) du_deleteFrag(f);
    }
};

}  // namespace zt

#endif
