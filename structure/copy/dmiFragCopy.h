// Private to the copies and conversions of fragments: the position lists that pair
// each source node with what was made for it, the coordinate step shared by copies
// and conversions, the root name of a prefixed substituent name, and the query
// with its root operator that both conversions start from.
#ifndef DMI_FRAGCOPY_H
#define DMI_FRAGCOPY_H

#include <vector>

#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/kernel/kuStr.h"

// Position i holds the source fragment's node of index i and the object made for
// it, null when none was made.
struct dmi_NodeCopies {
    std::vector<db_Node*> src;
    std::vector<db_Node*> copy;

    // The position of a source node; -1 for a node that has none.
    int find(const db_Node* node) const
    {
        if (!node) return -1;
        size_t i = static_cast<size_t>(node->index());
        return i < src.size() && src[i] == node ? static_cast<int>(i) : -1;
    }
};

// The coordinate step of a copy. Nothing happens without srcGeom. The points of
// srcGeom, carried by the transform of srcGeomInst (the identity without one) and
// then by the inverse of that of dstGeomInst, go to the copies in dstGeom. The
// layout: without srcFlat it is derived from dstGeom (dstFlat is made on the
// destination when it is null); with srcFlat its points are carried the same way
// into dstFlat. An instance of another conformation is an assertion.
void dmi_copyGeomAndFlat(const db_Frag* src, db_Flat* srcFlat, db_ConfInst* srcFlatInst, db_Geom* srcGeom, db_ConfInst* srcGeomInst,
                         const dmi_NodeCopies& nodes, db_Frag* dst, db_Flat*& dstFlat, db_ConfInst* dstFlatInst, db_Geom* dstGeom,
                         db_ConfInst* dstGeomInst);

// The name without the temporary prefix "%COPY%" and without an ending of a hyphen
// and one to three digits; a name without the prefix is answered unchanged.
ku_str dmi_rootName(const ku_str& name);

// A new query for a conversion of `frag`, with a root operator named by the
// fragment's name followed by ".root", of type opType and origin 1. When geom is
// given (it must belong to frag), the query gets a new geometry named like it, and
// then, when flat is given too (of frag), a new layout named like it. `who` starts
// the assertion texts ("<who> : Frag - Geom mismatch!!\n"). The caller owns the query.
db_Query* dmi_newConversionQuery(db_Frag* frag, db_Flat* flat, db_Geom* geom, int opType, const char* who, db_Operator*& root,
                                 db_Geom*& qgeom, db_Flat*& qflat);

#endif
