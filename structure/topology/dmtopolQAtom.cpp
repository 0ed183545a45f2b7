// Crude point group of a query atom, from its query bonds and the hydrogen and
// lone-pair counts its attributes admit.
#include "dmElemProps.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"
#include "zym/kernel/kuErr.h"

dm_SymmetryGroupType dm_calcCrudeQAtomSymmetry(db_QAtom* qatom)
{
    if (!qatom) ku_err::ku_assertFail("dm_calcCrudeQAtomSymmetry: Null QAtom!\n");
    int unsaturated = 0;
    int heavy = 0;
    const db_EdgeList& edges = qatom->edges();
    for (int i = 0, n = edges.size(); i < n; ++i) {
        db_QBond* qbond = db_vEdgeQBond(edges[i]);
        if (!qbond) continue;
        if (!db_giQBondAttributeBit(qbond, db_QBondSingleIdx) &&
            (db_giQBondAttributeBit(qbond, db_QBondDoubleIdx) || db_giQBondAttributeBit(qbond, db_QBondAromaticIdx)))
            unsaturated = 1;
        db_QAtom* other = db_vNodeQAtom(qbond->otherEdgeOwner(qatom));
        // A far end that is not a query atom counts as a heavy neighbour.
        if (!other || !dq_tQAtomIsHydrogen(other)) ++heavy;
    }
    int sites = heavy + dq_gQAtomMaxHCount(qatom);
    int lonePairs = dq_gQAtomMaxLPCount(qatom);
    switch (sites) {
    case 2:
        if (unsaturated) return dm_SymD3h;
        if (lonePairs == 1) return dm_SymD3h;
        if (lonePairs == 2) return dm_SymTd;
        return dm_SymDlh;
    case 3:
        return dm_SymD3h;
    case 4:
        return dm_SymTd;
    case 6:
        return dm_SymOh;
    default:
        return unsaturated ? dm_SymD3h : dm_SymTd;
    }
}
