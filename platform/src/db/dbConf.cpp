/*
 * Stores the coordinates of a conformation as one point per node of its fragment, in node-index
 * order. The points live in chunks that are not moved, and points_ holds pointers to them, so
 * inserting or erasing a node shifts pointers and not coordinates. The chirality codes in cip_ are
 * either absent or run parallel to points_. Instances register themselves with their conformation
 * and record their list position.
 */
#include "zym/db/dbConf.h"
#include "zym/db/dbVisProp.h"

#include <algorithm>
#include <string>

#include "zym/db/dbFrag.h"

db_Conf::db_Conf(db_ObjKind kind, db_Frag* owner) : db_Obj(kind)
{
    if (owner) adoptBy(owner);
}

db_Conf::~db_Conf()
{
    dropChemProps();
    // Instances go with the conformation.
    std::vector<db_ConfInst*> insts;
    // The list is emptied and each conf_ cleared first, so an instance's destructor returns early
    // and does not erase itself from the list being walked.
    insts.swap(insts_);
    for (db_ConfInst* inst : insts) {
        inst->conf_ = nullptr;
        delete inst;
    }
    // A dying fragment has already emptied its registry, so detaching from it would work on lists
    // that are being torn down.
    if (frag_ && !frag_->dying_) {
        if (inList_) frag_->removeGeom(this);
        frag_->unregisterConf(this);
    }
}

void db_Conf::kill_check()
{
    // A conformation may still belong to a fragment here; only membership of the linked list is
    // refused.
    if (inList_) ku_err::ku_assertFail("db_Conf::kill_check: conformation still in its fragment's list\n");
}

void db_Conf::badPoint(int nodeIndex)
{
    std::string text("db_Conf::point: no point for node index ");
    text += std::to_string(nodeIndex);
    text += "\n";
    ku_err::ku_assertFail(text.c_str());
}

void db_Conf::adoptBy(db_Frag* owner)
{
    frag_ = owner;
    owner->registerConf(this);
    // A fragment that already has nodes gives the new conformation a reset point for each of them,
    // so points_ matches the node count from the start.
    int n = owner->nodesSize();
    reservePoints(n);
    points_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) points_.push_back(newPoint());
}

void db_Conf::reservePoints(int count)
{
    // Slots already available: freed ones and the rest of the last chunk.
    int available = static_cast<int>(freePoints_.size()) + (chunkSize_ - chunkUsed_);
    int inUse = static_cast<int>(points_.size());
    int needed = count - inUse;
    if (needed <= available) return;
    // A new chunk for the shortfall; the rest of the old chunk is handed to the free list.
    for (int i = chunkUsed_; i < chunkSize_; ++i) freePoints_.push_back(&chunks_.back()[static_cast<size_t>(i)]);
    // With 20 points in use, 1 free slot and 2 unused in the chunk, a count of 30 needs 10: the 2
    // join the free list, making 3, and the new chunk holds 7.
    int size = needed - static_cast<int>(freePoints_.size());
    chunks_.emplace_back(new ku_Point[static_cast<size_t>(size)]);
    chunkSize_ = size;
    chunkUsed_ = 0;
    chunkTotal_ += size;
}

ku_Point* db_Conf::newPoint()
{
    // Freed slots are used up before the current chunk. Without reserving, the chunks hold 32, 32,
    // 64 and 128 points. A reused slot still has old coordinates, hence the reset before it is
    // returned.
    ku_Point* p;
    if (!freePoints_.empty()) {
        p = freePoints_.back();
        freePoints_.pop_back();
    } else {
        if (chunkUsed_ == chunkSize_) {
            // Geometric growth: each chunk at least as large as all before it.
            int size = std::max(32, chunkTotal_);
            chunks_.emplace_back(new ku_Point[static_cast<size_t>(size)]);
            chunkSize_ = size;
            chunkUsed_ = 0;
            chunkTotal_ += size;
        }
        p = &chunks_.back()[static_cast<size_t>(chunkUsed_++)];
    }
    *p = ku_Point();
    return p;
}

void db_Conf::insertPoint(int nodeIndex)
{
    ku_Point* p = newPoint();
    points_.insert(points_.begin() + nodeIndex, p);
    if (!cip_.empty()) cip_.insert(cip_.begin() + nodeIndex, 0);
}

void db_Conf::erasePoint(int nodeIndex)
{
    freePoints_.push_back(points_[static_cast<size_t>(nodeIndex)]);
    points_.erase(points_.begin() + nodeIndex);
    if (!cip_.empty()) cip_.erase(cip_.begin() + nodeIndex);
}

void db_Conf::setCipChirality(int nodeIndex, db_ChemPropChirality code)
{
    if (nodeIndex < 0 || nodeIndex >= pointsSize()) badPoint(nodeIndex);
    // The code array is made only when a first real code arrives; until then an empty array stands
    // for no chirality anywhere.
    if (cip_.empty()) {
        if (code == db_ChiralityNone) return;
        cip_.assign(points_.size(), 0);
    }
    cip_[static_cast<size_t>(nodeIndex)] = static_cast<unsigned char>(code);
}

// --- db_ConfInst -------------------------------------------------------------------

db_ConfInst::db_ConfInst(db_Conf* conf) : db_Obj(db_kConfInst), conf_(conf)
{
    if (!conf) ku_err::ku_assertFail("db_ConfInst: Null conf passed\n");
    pos_ = static_cast<int>(conf->insts_.size());
    conf->insts_.push_back(this);
}

void db_ConfInst::forgetVisProps(const db_Obj* obj)
{
    size_t kept = 0;
    for (db_VisProp* prop : visProps_) {
        if (prop->obj() == obj)
            delete prop;
        else
            visProps_[kept++] = prop;
    }
    visProps_.resize(kept);
}

db_ConfInst::~db_ConfInst()
{
    for (db_VisProp* prop : visProps_) delete prop;
    visProps_.clear();
    if (!conf_) return;
    std::vector<db_ConfInst*>& list = conf_->insts_;
    list.erase(list.begin() + pos_);
    // Later instances moved down by one, so their stored positions must follow or their own
    // destructors would erase the wrong entry.
    for (size_t i = static_cast<size_t>(pos_); i < list.size(); ++i) list[i]->pos_ = static_cast<int>(i);
}
