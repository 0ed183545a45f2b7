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
    return p ? p->value() : 0;
}

void du_r2ConfEdgeBondStyle(db_Conf* conf, const db_Edge* edge, int style)
{
    if (!conf) ku_err::ku_assertFail("du_r2ConfEdgeBondStyle: Null conf passed\n");
    if (!edge) ku_err::ku_assertFail("du_r2ConfEdgeBondStyle: Null edge passed\n");
    db_ChemProp* p = du_g2ConfEdgeChemProp(conf, edge, db_ChemPropBondStyleName);
    if (!p) {
        p = new db_ChemProp(edge, db_ChemPropBondStyleName);
        db_a2ConfEdgeChemProp(conf, edge, p);
    }
    p->setValue(style);
}
