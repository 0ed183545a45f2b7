/*
 * Reads, sets and copies the chemical properties that a conformation attaches to edges, and the
 * chirality codes it keeps for nodes. An edge property is found by edge and name together, and
 * du_g2ConfEdgeChemProp is the look-up the other edge functions build on. Setters look first and
 * attach a new property only if none is found, so repeated calls change one property instead of
 * piling up several.
 */
#include "zym/du/duChemProp.h"

db_ChemProp* du_g2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, int name)
{
    if (!conf) ku_err::ku_assertFail("du_g2ConfEdgeChemProp: Null conf passed\n");
    if (!edge) ku_err::ku_assertFail("du_g2ConfEdgeChemProp: Null edge passed\n");
    for (db_ChemProp* p : conf->chemProps())
        if (p->obj() == edge && p->name() == name) return p;
    return nullptr;
}

int du_g2ConfEdgeBondStyle(db_Conf* conf, const db_Edge* edge)
{
    if (!conf) ku_err::ku_assertFail("du_g2ConfEdgeBondStyle: Null conf passed\n");
    if (!edge) ku_err::ku_assertFail("du_g2ConfEdgeBondStyle: Null edge passed\n");
    const db_ChemProp* p = du_g2ConfEdgeChemProp(conf, edge, db_ChemPropBondStyleName);
    // A missing property reads as 0, the same as a stored style of 0.
    return p ? p->value() : 0;
}

void du_r2ConfEdgeBondStyle(db_Conf* conf, const db_Edge* edge, int style)
{
    if (!conf) ku_err::ku_assertFail("du_r2ConfEdgeBondStyle: Null conf passed\n");
    if (!edge) ku_err::ku_assertFail("du_r2ConfEdgeBondStyle: Null edge passed\n");
    db_ChemProp* p = du_g2ConfEdgeChemProp(conf, edge, db_ChemPropBondStyleName);
    if (!p) {
        p = new db_ChemProp(edge, db_ChemPropBondStyleName);
        // Attached to the conformation so that the next look-up finds it and reuses it.
        db_a2ConfEdgeChemProp(conf, edge, p);
    }
    p->setValue(style);
}

void du_copyConfNodeChemProps(const db_Conf* srcConf, const db_Node* srcNode, db_Conf* dstConf, const db_Node* dstNode)
{
    if (!srcConf || !dstConf) ku_err::ku_assertFail("du_copyConfNodeChemProps: Null conf passed\n");
    if (!srcNode || !dstNode) ku_err::ku_assertFail("du_copyConfNodeChemProps: Null node passed\n");
    if (srcNode->frag() != srcConf->frag() || dstNode->frag() != dstConf->frag())
        ku_err::ku_assertFail("du_copyConfNodeChemProps: node of another fragment\n");
    db_ChemPropChirality code = srcConf->cipChirality(srcNode->index());
    // Writes when either side has a code, so a source without one clears an old code at the
    // destination. When both have none, there is nothing to write.
    if (code != db_ChiralityNone || dstConf->cipChirality(dstNode->index()) != db_ChiralityNone)
        dstConf->setCipChirality(dstNode->index(), code);
}

// Merges into the destination edge: properties with the same name are overwritten, and names the
// source lacks are kept.
void du_copyConfEdgeChemProps(const db_Conf* srcConf, const db_Edge* srcEdge, db_Conf* dstConf, const db_Edge* dstEdge)
{
    if (!srcConf || !dstConf) ku_err::ku_assertFail("du_copyConfEdgeChemProps: Null conf passed\n");
    if (!srcEdge || !dstEdge) ku_err::ku_assertFail("du_copyConfEdgeChemProps: Null edge passed\n");
    if (srcEdge->frag() != srcConf->frag() || dstEdge->frag() != dstConf->frag())
        ku_err::ku_assertFail("du_copyConfEdgeChemProps: edge of another fragment\n");
    // By index over the first n: the destination may be the source conformation.
    for (size_t i = 0, n = srcConf->chemProps().size(); i < n; ++i) {
        // The count is fixed before the loop because attaching to the same conformation lengthens
        // the list being read. Indexing also stays valid if the list reallocates, where an
        // iterator would not.
        const db_ChemProp* p = srcConf->chemProps()[i];
        if (p->obj() != srcEdge || srcEdge == dstEdge) continue;
        db_ChemProp* q = du_g2ConfEdgeChemProp(dstConf, dstEdge, p->name());
        if (!q) {
            q = new db_ChemProp(dstEdge, p->name());
            db_a2ConfEdgeChemProp(dstConf, dstEdge, q);
        }
        q->setValue(p->value());
    }
}
