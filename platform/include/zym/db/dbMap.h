// Maps: how a query lies on a molecule. A map relates a first fragment (the
// query) to a second (the molecule) through node pairs (db_NodeMap) in order, each
// a node of the first fragment and a node of the second or null (a derived query
// point that is mapped as a whole, not onto one atom). It may name one
// conformation of each fragment and hold a transformation (db_Trans) that carries
// points of the second fragment's frame into the first's.
//
// The map owns its node pairs and its transformation, nothing else: the caller
// keeps the two fragments, their paired nodes and the named conformations alive
// while the map is used. A node appears at most once as a first node.
#ifndef ZYM_DB_DBMAP_H
#define ZYM_DB_DBMAP_H

#include <memory>
#include <vector>

#include "zym/db/dbConf.h"
#include "zym/db/dbFrag.h"
#include "zym/db/dbNode.h"
#include "zym/db/dbObj.h"
#include "zym/db/dbTrans.h"

constexpr db_ObjKind db_kMap = static_cast<db_ObjKind>(125);

// One pair of a map.
class db_NodeMap {
public:
    db_NodeMap(db_Node* node1, db_Node* node2) : node1_(node1), node2_(node2) {}
    db_Node* node1() const { return node1_; }
    db_Node* node2() const { return node2_; }

private:
    friend class db_Map;
    db_Node* node1_;
    db_Node* node2_;
    int pos_ = -1;
};

class db_Map : public db_Obj {
public:
    // A map of frag1 onto frag2 (both non-null; else an assertion).
    db_Map(db_Frag* frag1, db_Frag* frag2);

    db_Frag* frag1() const { return frag1_; }
    db_Frag* frag2() const { return frag2_; }
    // The named conformations (null when none); one of another fragment is an assertion.
    db_Conf* conf1() const { return conf1_; }
    db_Conf* conf2() const { return conf2_; }
    void setConf1(db_Conf* conf);
    void setConf2(db_Conf* conf);

    // Appends a pair: node1 of frag1, node2 of frag2 or null. A node1 already
    // paired is an assertion.
    db_NodeMap* addPair(db_Node* node1, db_Node* node2);
    int pairsSize() const { return static_cast<int>(pairs_.size()); }
    db_NodeMap* pair(int i) const
    {
        if (static_cast<unsigned>(i) >= pairs_.size()) ku_errFail("bounds violation");
        return pairs_[static_cast<size_t>(i)].get();
    }
    db_NodeMap* nextPair(const db_NodeMap* nm) const;
    // The pair whose first node is node1 (null when none).
    db_NodeMap* findPair1(const db_Node* node1) const;

    // The transformation (null when the map has none); set copies it, null removes it.
    const db_Trans* trans() const { return trans_.get(); }
    void setTrans(const db_Trans* trans);

private:
    db_Frag* frag1_;
    db_Frag* frag2_;
    db_Conf* conf1_ = nullptr;
    db_Conf* conf2_ = nullptr;
    std::vector<std::unique_ptr<db_NodeMap>> pairs_;
    std::unique_ptr<db_Trans> trans_;
};

inline db_Map* db_vObjMap(db_Obj* obj) { return obj && obj->objKind() == db_kMap ? static_cast<db_Map*>(obj) : nullptr; }

// --- accessors (null arguments are assertions naming the function) ---------------------

db_Map* db_cMap(db_Frag* frag1, db_Frag* frag2);
db_Frag* db_fMapFrag1(const db_Map* map);
db_Frag* db_fMapFrag2(const db_Map* map);
db_Conf* db_fMapConf1(const db_Map* map);
db_Conf* db_fMapConf2(const db_Map* map);
void db_rMapConf1(db_Map* map, db_Conf* conf);
void db_rMapConf2(db_Map* map, db_Conf* conf);
const db_Trans* db_fMapTrans(const db_Map* map);
void db_rMapTrans(db_Map* map, const db_Trans* trans);
// The node pairs in order (null after the last).
db_NodeMap* db_fMapNodeMap(const db_Map* map);
db_NodeMap* db_nMapNodeMap(const db_Map* map, const db_NodeMap* nm);
db_NodeMap* db_aMapNodeMap(db_Map* map, db_Node* node1, db_Node* node2);
db_Node* db_gNodeMapNode1(const db_NodeMap* nm);
db_Node* db_gNodeMapNode2(const db_NodeMap* nm);

#endif
