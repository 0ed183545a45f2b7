/*
 * Pairs nodes of one fragment with nodes of another, and keeps an optional conformation for each
 * side and an optional db_Trans. The map owns its pairs and its copy of the db_Trans. The free
 * functions reject a null map or pair and forward to the class, where the checks on fragment
 * membership are made.
 */
#include "zym/db/dbMap.h"

#include <new>

#include "dbAssert.h"

db_Map::db_Map(db_Frag* frag1, db_Frag* frag2) : db_Obj(db_kMap), frag1_(frag1), frag2_(frag2)
{
    if (!frag1 || !frag2) db_nullArg("db_cMap", "fragment");
}

void db_Map::setConf1(db_Conf* conf)
{
    // Null clears the conformation. The fragment is compared only at this moment, when the
    // conformation is set.
    if (conf && conf->frag() != frag1_) ku_err::ku_assertFail("db_rMapConf1: conformation of another fragment\n");
    conf1_ = conf;
}

void db_Map::setConf2(db_Conf* conf)
{
    if (conf && conf->frag() != frag2_) ku_err::ku_assertFail("db_rMapConf2: conformation of another fragment\n");
    conf2_ = conf;
}

db_NodeMap* db_Map::addPair(db_Node* node1, db_Node* node2)
{
    if (!node1) db_nullArg("db_aMapNodeMap", "node");
    if (node1->frag() != frag1_) ku_err::ku_assertFail("db_aMapNodeMap: first node of another fragment\n");
    if (node2 && node2->frag() != frag2_) ku_err::ku_assertFail("db_aMapNodeMap: second node of another fragment\n");
    // node1 acts as the key and may appear once. node2 may be null and is not tested for repeats,
    // so several pairs can share it. The search is linear, so adding gets slower as pairs
    // accumulate.
    if (findPair1(node1)) ku_err::ku_assertFail("db_aMapNodeMap: first node already mapped\n");
    pairs_.push_back(std::make_unique<db_NodeMap>(node1, node2));
    pairs_.back()->pos_ = static_cast<int>(pairs_.size()) - 1;
    return pairs_.back().get();
}

db_NodeMap* db_Map::nextPair(const db_NodeMap* nm) const
{
    if (!nm) return nullptr;
    size_t pos = static_cast<size_t>(nm->pos_);
    // Confirms that nm is the very pair in that slot, so a pair of another map gives null even if
    // its position exists here.
    if (pos >= pairs_.size() || pairs_[pos].get() != nm) return nullptr;
    return pos + 1 < pairs_.size() ? pairs_[pos + 1].get() : nullptr;
}

db_NodeMap* db_Map::findPair1(const db_Node* node1) const
{
    for (const std::unique_ptr<db_NodeMap>& p : pairs_)
        if (p->node1() == node1) return p.get();
    return nullptr;
}

// Null drops the stored object. Otherwise the copy is made before the old one is released, so
// passing the currently stored object also works.
void db_Map::setTrans(const db_Trans* trans)
{
    if (trans)
        trans_ = std::make_unique<db_Trans>(*trans);
    else
        trans_.reset();
}

// --- accessors -----------------------------------------------------------------------------

db_Map* db_cMap(db_Frag* frag1, db_Frag* frag2)
{
    if (!frag1 || !frag2) db_nullArg("db_cMap", "fragment");
    // With nothrow, failure to allocate the map gives null, so callers must test the result.
    return new (std::nothrow) db_Map(frag1, frag2);
}

db_Frag* db_fMapFrag1(const db_Map* map)
{
    if (!map) db_nullArg("db_fMapFrag1", "map");
    return map->frag1();
}

db_Frag* db_fMapFrag2(const db_Map* map)
{
    if (!map) db_nullArg("db_fMapFrag2", "map");
    return map->frag2();
}

db_Conf* db_fMapConf1(const db_Map* map)
{
    if (!map) db_nullArg("db_fMapConf1", "map");
    return map->conf1();
}

db_Conf* db_fMapConf2(const db_Map* map)
{
    if (!map) db_nullArg("db_fMapConf2", "map");
    return map->conf2();
}

void db_rMapConf1(db_Map* map, db_Conf* conf)
{
    if (!map) db_nullArg("db_rMapConf1", "map");
    map->setConf1(conf);
}

void db_rMapConf2(db_Map* map, db_Conf* conf)
{
    if (!map) db_nullArg("db_rMapConf2", "map");
    map->setConf2(conf);
}

const db_Trans* db_fMapTrans(const db_Map* map)
{
    if (!map) db_nullArg("db_fMapTrans", "map");
    return map->trans();
}

void db_rMapTrans(db_Map* map, const db_Trans* trans)
{
    if (!map) db_nullArg("db_rMapTrans", "map");
    map->setTrans(trans);
}

db_NodeMap* db_fMapNodeMap(const db_Map* map)
{
    if (!map) db_nullArg("db_fMapNodeMap", "map");
    return map->pairsSize() > 0 ? map->pair(0) : nullptr;
}

db_NodeMap* db_nMapNodeMap(const db_Map* map, const db_NodeMap* nm)
{
    if (!map) db_nullArg("db_nMapNodeMap", "map");
    // A null nm starts the walk, whereas the group walks answer null with null. Passing back the
    // null that ended a walk therefore begins it again.
    return nm ? map->nextPair(nm) : db_fMapNodeMap(map);
}

db_NodeMap* db_aMapNodeMap(db_Map* map, db_Node* node1, db_Node* node2)
{
    if (!map) db_nullArg("db_aMapNodeMap", "map");
    return map->addPair(node1, node2);
}

db_Node* db_gNodeMapNode1(const db_NodeMap* nm)
{
    if (!nm) db_nullArg("db_gNodeMapNode1", "node map");
    return nm->node1();
}

db_Node* db_gNodeMapNode2(const db_NodeMap* nm)
{
    if (!nm) db_nullArg("db_gNodeMapNode2", "node map");
    return nm->node2();
}
