// A node of a distance-geometry problem: one selected atom (or other data-model
// node) with its position in the problem's node index, the count of its hydrogens
// left out of the problem, and the partner hash that finds the distance terms whose
// first node it is. The node sits in the problem's node hash under its data-model
// node; the problem owns it.
#ifndef ZYM_GEDGNODE_H
#define ZYM_GEDGNODE_H

#include "geAssoc.h"
#include "geDGDist.h"
#include "zym/db/db.h"

struct ge_DGNode {
    int index = -1;
    ge_DGNode* nextInHash = nullptr;
    ep_Hash<ge_DGNode, ge_DGDist, &ge_DGDist::nextForPartner> partnerHash;
    db_Node* DBNode = nullptr;
    int removedH = 0;
};

// A new node (index -1, everything else null or 0; null when memory is exhausted);
// kill asserts an empty partner hash and a detached data-model node, frees the hash
// slots, deletes and nulls the pointer.
ge_DGNode* ge_cDGNode();
void ge_kDGNode(ge_DGNode*& node);

GE_FIELD(DGNode, Index, int, index)
GE_FIELD(DGNode, RemovedH, int, removedH)
GE_LINK(DGNode, DBNode, db_Node, DBNode)

// Partner hash: a distance term joins the chain of its partner at the head (or after
// `previous`), leaves it, and the head of a partner's chain is found.
inline void ge_aDGNodeDGDist(ge_DGNode* node, ge_DGNode* partner, ge_DGDist* dist, ge_DGDist* previous = nullptr)
{
    GE_ASSERT(node && partner && dist);
    node->partnerHash.insert(partner, dist, previous);
}
inline void ge_dDGNodeDGDist(ge_DGNode* node, ge_DGNode* partner, ge_DGDist* dist, ge_DGDist* previous = nullptr)
{
    GE_ASSERT(node && partner && dist);
    node->partnerHash.remove(partner, dist, previous);
}
inline int ge_sDGNodePartnerHash(const ge_DGNode* node)
{
    GE_ASSERT(node);
    return static_cast<int>(node->partnerHash.table.count);
}
inline int ge_zDGNodePartnerHash(const ge_DGNode* node)
{
    GE_ASSERT(node);
    return static_cast<int>(node->partnerHash.table.size);
}
// The head of the chain of terms between node and partner, or null.
ge_DGDist* ge_f2DGNodeDGNodeDGDist(ge_DGNode* node, ge_DGNode* partner);

#endif
