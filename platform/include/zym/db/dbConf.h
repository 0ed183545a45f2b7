// Conformations of a fragment: db_Conf (a point per node), db_Geom (3D, with an
// absolute energy), db_Flat (2D layout) and db_ConfInst (a displayed instance).
//
// A conformation belongs to one fragment for its whole life and always holds
// exactly one point per node of it: adding a node gives every conformation a new
// point (0, 0, 0) at the node's index, removing a node removes its point. Points
// live in chunks owned by the conformation and never move while they live, so a
// ku_Point* from db_f2ConfNodePoint stays valid while other nodes come and go.
//
// The fragment's conformation list (db_Frag::addGeom/removeGeom) is an ordered
// subset of the conformations that belong to it; a conformation taken out of the
// list still belongs to the fragment and is deleted with it.
#ifndef ZYM_DB_DBCONF_H
#define ZYM_DB_DBCONF_H

#include <memory>
#include <vector>

#include "zym/db/dbObj.h"
#include "zym/db/dbTrans.h"
#include "zym/kernel/kuPoint.h"

class db_Frag;
class db_ConfInst;
class db_VisProp;
class db_ChemProp;

// An atom's CIP chirality in one conformation.
enum db_ChemPropChirality : unsigned char {
    db_ChiralityNone = 0,
    db_ChiralityR = 1,
    db_ChiralityS = 2,
    db_Chirality_r = 3,
    db_Chirality_s = 4
};

// Indices of the three mark bytes of a conformation.
enum db_ConfMark { db_Mark2D = 0, db_MarkKeep = 1, db_MarkSkip = 2 };

class db_Conf : public db_Obj {
public:
    // A conformation of no fragment yet (no points): db_Frag::addGeom adopts it.
    db_Conf() : db_Conf(db_kConf, nullptr) {}
    // A conformation of `owner` (one point (0, 0, 0) per node), not yet in its list.
    explicit db_Conf(db_Frag* owner) : db_Conf(db_kConf, owner) {}
    ~db_Conf() override;
    // Asserts that the conformation is not in its fragment's list.
    void kill_check() override;

    // The owning fragment.
    virtual db_Frag* frag() const { return frag_; }
    bool inList() const { return inList_; }

    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }

    // The three mark bytes: 2D layout, keep, skip.
    unsigned char mark(int which) const { return marks_[which]; }
    void setMark(int which, int value) { marks_[which] = static_cast<unsigned char>(value); }
    unsigned char mark2D() const { return marks_[db_Mark2D]; }
    unsigned char markKeep() const { return marks_[db_MarkKeep]; }
    unsigned char markSkip() const { return marks_[db_MarkSkip]; }
    void setMark2D(int value) { setMark(db_Mark2D, value); }
    void setMarkKeep(int value) { setMark(db_MarkKeep, value); }
    void setMarkSkip(int value) { setMark(db_MarkSkip, value); }

    // The recorded centre.
    double centerX() const { return center_[0]; }
    double centerY() const { return center_[1]; }
    double centerZ() const { return center_[2]; }
    void setCenterX(double v) { center_[0] = v; }
    void setCenterY(double v) { center_[1] = v; }
    void setCenterZ(double v) { center_[2] = v; }
    void setCenter(double x, double y, double z)
    {
        center_[0] = x;
        center_[1] = y;
        center_[2] = z;
    }

    // Points by node index.
    int pointsSize() const { return static_cast<int>(points_.size()); }
    ku_Point* point(int nodeIndex) const
    {
        if (static_cast<unsigned>(nodeIndex) >= points_.size()) badPoint(nodeIndex);
        return points_[static_cast<size_t>(nodeIndex)];
    }

    // Conformation instances, in creation order.
    int confInstsSize() const { return static_cast<int>(insts_.size()); }
    db_ConfInst* firstConfInst() const { return insts_.empty() ? nullptr : insts_.front(); }
    db_ConfInst* nextConfInst(const db_ConfInst* inst) const;

    // CIP chirality records, by node index (0 = no record).
    db_ChemPropChirality cipChirality(int nodeIndex) const
    {
        return static_cast<unsigned>(nodeIndex) < cip_.size() ? static_cast<db_ChemPropChirality>(cip_[static_cast<size_t>(nodeIndex)])
                                                             : db_ChiralityNone;
    }
    void setCipChirality(int nodeIndex, db_ChemPropChirality code);
    void clearCipRecords() { cip_.clear(); }

    // Chemical properties of the nodes and edges (zym/db/dbChemProp.h), owned, in
    // the order they were attached.
    std::vector<db_ChemProp*>& chemProps() { return chemProps_; }
    const std::vector<db_ChemProp*>& chemProps() const { return chemProps_; }
    // Deletes every chemical property held for the object.
    void forgetChemProps(const db_Obj* obj);

protected:
    db_Conf(db_ObjKind kind, db_Frag* owner);

private:
    friend class db_Frag;
    friend class db_ConfInst;
    [[noreturn]] static void badPoint(int nodeIndex);

    // Called by the fragment to keep one point per node.
    void adoptBy(db_Frag* owner);
    void insertPoint(int nodeIndex);
    void erasePoint(int nodeIndex);
    void dropChemProps();
    void reservePoints(int count);
    ku_Point* newPoint();

    db_Frag* frag_ = nullptr;
    db_Conf* prev_ = nullptr;  // conformation list links
    db_Conf* next_ = nullptr;
    int registryPos_ = -1;     // position among the fragment's conformations
    bool inList_ = false;
    unsigned char marks_[3] = {0, 0, 0};
    double center_[3] = {0.0, 0.0, 0.0};
    ku_str name_;

    std::vector<ku_Point*> points_;                     // by node index
    std::vector<std::unique_ptr<ku_Point[]>> chunks_;   // storage of the points
    std::vector<ku_Point*> freePoints_;                 // freed slots, reused first
    int chunkUsed_ = 0;                                 // used slots of the last chunk
    int chunkSize_ = 0;                                 // size of the last chunk
    int chunkTotal_ = 0;                                // slots in all chunks

    std::vector<unsigned char> cip_;                    // empty, or one code per node
    std::vector<db_ConfInst*> insts_;
    std::vector<db_ChemProp*> chemProps_;
};

// A 3D geometry with its absolute energy (J/mol).
class db_Geom : public db_Conf {
public:
    db_Geom() : db_Conf(db_kGeom, nullptr) {}
    explicit db_Geom(db_Frag* owner) : db_Conf(db_kGeom, owner) {}

    double absEnergy() const { return absEnergy_; }
    // The plain setter: stores the value and nothing else (du_rGeomAbsEnergy also
    // keeps the fragment's lowest energy).
    void setAbsEnergy(double energy) { absEnergy_ = energy; }
    // Whether the energy was recorded through du_rGeomAbsEnergy.
    bool energyRecorded() const { return energyRecorded_; }
    void setEnergyRecorded(bool value) { energyRecorded_ = value; }

private:
    double absEnergy_ = 0.0;
    bool energyRecorded_ = false;
};

// A 2D layout.
class db_Flat : public db_Conf {
public:
    db_Flat() : db_Conf(db_kFlat, nullptr) {}
    explicit db_Flat(db_Frag* owner) : db_Conf(db_kFlat, owner) {}
};

// A displayed instance of a conformation; owned by it and deleted with it. Its
// two transforms (both the identity at first) place the conformation's points on
// display: the composite transform first, then the position transform.
class db_ConfInst : public db_Obj {
public:
    // Appends the instance to the conformation's list (conf must not be null).
    explicit db_ConfInst(db_Conf* conf);
    ~db_ConfInst() override;

    db_Conf* conf() const { return conf_; }
    db_Trans* compositeTrans() { return &composite_; }
    db_Trans* positionTrans() { return &position_; }

    // Deletes every display property this instance holds for the object.
    void forgetVisProps(const db_Obj* obj);

    // Display properties of this instance (owned), in the order they were set.
    std::vector<db_VisProp*>& visProps() { return visProps_; }
    const std::vector<db_VisProp*>& visProps() const { return visProps_; }

private:
    friend class db_Conf;
    db_Conf* conf_ = nullptr;
    int pos_ = -1;
    db_Trans composite_;
    db_Trans position_;
    std::vector<db_VisProp*> visProps_;
};

inline db_ConfInst* db_Conf::nextConfInst(const db_ConfInst* inst) const
{
    if (!inst || inst->conf_ != this) ku_err::ku_assertFail("db_Conf::nextConfInst: instance of another conformation\n");
    size_t next = static_cast<size_t>(inst->pos_) + 1;
    return next < insts_.size() ? insts_[next] : nullptr;
}

#endif
