/*
 * Ties chemical properties to a conformation and one of its edges, and takes them off again. A
 * property sits in the conformation's list and points back through conf_, and the code here
 * changes both sides together. Attaching hands the property to the conformation, which deletes it
 * when its object is forgotten or the whole list is dropped.
 */
#include "zym/db/dbChemProp.h"

#include <algorithm>

void db_ChemProp::kill_check()
{
    if (conf_) ku_err::ku_assertFail("db_ChemProp::kill_check: property still attached to a conformation\n");
}

void db_Conf::forgetChemProps(const db_Obj* obj)
{
    // Compacts the list in place: with properties of A, B, A, C and obj A, kept ends at 2 and the
    // list is B, C. conf_ is cleared before each delete because kill_check asserts while it is
    // set.
    size_t kept = 0;
    for (db_ChemProp* prop : chemProps_) {
        if (prop->obj() == obj) {
            prop->conf_ = nullptr;
            delete prop;
        } else {
            chemProps_[kept++] = prop;
        }
    }
    chemProps_.resize(kept);
}

void db_Conf::dropChemProps()
{
    for (db_ChemProp* prop : chemProps_) {
        prop->conf_ = nullptr;
        delete prop;
    }
    chemProps_.clear();
}

void db_a2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, db_ChemProp* prop)
{
    if (!conf || !edge || !prop) ku_err::ku_assertFail("db_a2ConfEdgeChemProp: Null argument passed\n");
    if (edge->frag() != conf->frag()) ku_err::ku_assertFail("db_a2ConfEdgeChemProp: edge of another fragment\n");
    if (prop->conf_ || prop->obj() != edge) ku_err::ku_assertFail("db_a2ConfEdgeChemProp: property attached or of another edge\n");
    for (const db_ChemProp* p : conf->chemProps())
        if (p->obj() == edge && p->name() == prop->name())
            ku_err::ku_assertFail("db_a2ConfEdgeChemProp: edge already has that property\n");
    prop->conf_ = conf;
    conf->chemProps().push_back(prop);
}

void db_d2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, db_ChemProp* prop)
{
    if (!conf || !edge || !prop) ku_err::ku_assertFail("db_d2ConfEdgeChemProp: Null argument passed\n");
    std::vector<db_ChemProp*>& props = conf->chemProps();
    auto it = std::find(props.begin(), props.end(), prop);
    if (it == props.end() || prop->obj() != edge)
        ku_err::ku_assertFail("db_d2ConfEdgeChemProp: property not attached to this conformation and edge\n");
    // The property leaves the list undeleted, so the caller has to dispose of it or attach it
    // again.
    props.erase(it);
    prop->conf_ = nullptr;
}
