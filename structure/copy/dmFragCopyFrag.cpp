// Fragment copy: groups, nodes, edges, one geometry and one layout of a fragment
// copied into a new or an existing fragment (see dmFragCopy.h).
#include <string>
#include <utility>
#include <vector>

#include "dmFragCopy.h"
#include "dmiFragCopy.h"
#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duGroup.h"
#include "zym/du/duSubstit.h"
#include "zym/du/duTrans.h"
#include "zym/kernel/kuErr.h"

namespace {

// The mark that keeps a copied substituent apart from a substituent of the same name in the
// destination. imposeFlatNameSpace puts it in front of the source's name, copyGroupInfo carries it
// over into the copy, and cleanFlatNameSpace takes it off again through dmi_rootName.
const char* const copyPrefix = "%COPY%";
// Must stay equal to the length of copyPrefix, since dmi_rootName compares and cuts that many
// characters.
const int copyPrefixLength = 6;

// Callers go on to use a pointer right after testing it here, so this must not return.
[[noreturn]] void fail(const char* text) { ku_err::ku_assertFail(text); }

// The source substituents that took the temporary prefix, with their own names;
// the names go back on every way out of the copy, an error included.
class PrefixedNames {
public:
    PrefixedNames() = default;
    // Two objects with the same entries would both write the names back, so the record can't be
    // copied.
    PrefixedNames(const PrefixedNames&) = delete;
    PrefixedNames& operator=(const PrefixedNames&) = delete;
    // Runs at the end of the try block in dm_appendFragFlatGeom, also while an exception unwinds
    // it. The recorded substituents must therefore still exist at that point.
    ~PrefixedNames()
    {
        for (auto& entry : entries_) entry.first->setName(entry.second);
    }
    // Called before the renaming, so that the original name is already stored when the substituent
    // changes.
    void record(db_Substit* sub, const ku_str& original) { entries_.emplace_back(sub, original); }
    const std::vector<std::pair<db_Substit*, ku_str>>& entries() const { return entries_; }

private:
    std::vector<std::pair<db_Substit*, ku_str>> entries_;
};

// Gives "%COPY%" to every substituent of src whose name a substituent of dst has.
void imposeFlatNameSpace(db_Frag* src, db_Frag* dst, PrefixedNames& prefixed)
{
    if (!src || !dst) fail("dmi_imposeFlatNameSpace : null Frag!!\n");
    if (db_vFragQuery(src) || db_vFragQuery(dst)) fail("dmi_imposeFlatNameSpace : query detected!!\n");
    for (int i = 0, n = src->groupsSize(); i < n; ++i) {
        // Plain groups give null here and keep out of the renaming.
        db_Substit* sub = db_vGroupSubstit(src->group(i));
        // A name unknown to dst stays as it is, so only real collisions are renamed and later
        // cleaned up.
        if (!sub || !du_findSubstit(dst, sub->name())) continue;
        ku_str renamed(std::string(copyPrefix) + sub->name().c_str());
        // With "R1" on both sides the source becomes "%COPY%R1". If dst holds that name as well,
        // the copy couldn't be told apart, and the operation stops before this substituent is
        // touched.
        if (du_findSubstit(dst, renamed)) fail("dmi_imposeFlatNameSpace : Substit name conflict!!\n");
        prefixed.record(sub, sub->name());
        db_rSubstitName(sub, renamed);
    }
}

// The copies of the prefixed substituents take a free name based on their root.
void cleanFlatNameSpace(db_Frag* dst, const PrefixedNames& prefixed, const std::vector<db_Group*>& srcGroups,
                        const std::vector<db_Group*>& copies)
{
    if (!dst) fail("dmi_cleanFlatNameSpace : null Frag!!\n");
    if (db_vFragQuery(dst)) fail("dmi_cleanFlatNameSpace : query detected!!\n");
    for (const auto& entry : prefixed.entries()) {
        // The index of a substituent is taken as its position in srcGroups and then checked
        // against the pointer stored there, because copies is parallel to srcGroups and a wrong
        // position would rename an unrelated copy.
        size_t pos = static_cast<size_t>(entry.first->index());
        if (pos >= srcGroups.size() || srcGroups[pos] != entry.first) continue;
        db_Substit* copy = db_vGroupSubstit(copies[pos]);
        if (!copy) continue;
        // The copy was made while its source was prefixed, so its name still carries the mark:
        // "%COPY%R1-2" gives the root "R1", from which du_findUniqueSubstitName derives a name for
        // dst.
        ku_str root = dmi_rootName(copy->name());
        // An unchanged name means that there was no prefix to remove, and the copy keeps it.
        if (!(root == copy->name())) db_rSubstitName(copy, du_findUniqueSubstitName(dst, root));
    }
}

// Groups and substituents, their nesting (step C).
void copyGroupInfo(db_Frag* src, db_Frag* dst, std::vector<db_Group*>& srcGroups, std::vector<db_Group*>& copies)
{
    int count = src->groupsSize();
    // Both vectors are indexed by the position of the group in src. copyNodeInfo, copyEdgeInfo and
    // cleanFlatNameSpace rely on copies[i] belonging to src->group(i).
    srcGroups.resize(static_cast<size_t>(count));
    copies.assign(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) srcGroups[static_cast<size_t>(i)] = src->group(i);
    for (int i = count - 1; i >= 0; --i) {
        db_Group* g = srcGroups[static_cast<size_t>(i)];
        db_Group* copy;
        if (db_Substit* sub = db_vGroupSubstit(g)) {
            db_GElem* gelem = db_oGElemGroup(sub);
            db_Substit* made;
            // A kind that is a db_SElem is shared between source and copy; any other kind gets a
            // new element for the copy.
            if (db_SElem* selem = db_vGElemSElem(gelem)) {
                made = du_addSubstit(dst, selem, nullptr, db_gSubstitType(sub), db_gSubstitName(sub));
                // This call of du_addSubstit was given no style, so it is set afterwards; the call
                // in the other branch passes it along.
                db_rSubstitStyle(made, db_gSubstitStyle(sub));
            } else {
                // A kind of its own for the copy, named by the alias (or, without
                // one, by the source's kind).
                db_Alias* alias = db_fSubstitAlias(sub);
                ku_str kindName = alias ? db_gAliasName(alias) : (gelem ? db_gGElemName(gelem) : ku_str());
                db_GElem* fresh = du_addGElem(ku_str());
                made = du_addSubstit(dst, fresh, nullptr, kindName, db_gSubstitName(sub), db_gSubstitStyle(sub), db_gSubstitType(sub));
            }
            // The copy gets an alias object of its own with the same name, whichever branch made
            // the substituent.
            if (db_Alias* alias = db_fSubstitAlias(sub)) {
                db_Alias* copyAlias = db_cAlias();
                db_rAliasName(copyAlias, db_gAliasName(alias));
                db_rSubstitAlias(made, copyAlias);
            }
            copy = made;
        } else {
            // A plain group has no name or style to carry over and refers to the same group
            // element as its source.
            copy = du_addGroup(dst, db_oGElemGroup(g), nullptr);
        }
        copies[static_cast<size_t>(i)] = copy;
    }
    // Nesting needs a second pass: a parent may stand anywhere in the list, so all copies must
    // exist before they are linked.
    for (int i = count - 1; i >= 0; --i) {
        db_Group* g = srcGroups[static_cast<size_t>(i)];
        if (!db_vGroupSubstit(g)) {
            // Only substituents may be nested in a parent; a plain group with a parent stops the
            // copy.
            if (g->parentMembsSize() > 0) ku_errFail("copyGroupInfo : nested groups not implemented!!\n");
            continue;
        }
        for (int m = g->parentMembsSize() - 1; m >= 0; --m) {
            // The parent must belong to src, as its index is used to look up the copy of the
            // parent in copies.
            db_Group* parent = db_oGroupParentGMemb(g->parentMemb(m));
            if (!parent || parent->frag() != src) fail("copyGroupInfo : Frag - Group mis-match!!\n");
            du_addGroupGroup(copies[static_cast<size_t>(i)], copies[static_cast<size_t>(parent->index())]);
        }
    }
}

// Atoms and markers, their group memberships (step D).
void copyNodeInfo(db_Frag* src, db_Frag* dst, db_Flat* srcFlat, db_Geom* srcGeom, db_Flat* dstFlat, db_Geom* dstGeom, bool keepHydrogens,
                  const std::vector<db_Group*>& groupCopies, dmi_NodeCopies& nodes)
{
    int count = src->nodesSize();
    // src and copy run parallel in node order. A null in copy marks a node that was left out, and
    // the later steps test for it.
    nodes.src.resize(static_cast<size_t>(count));
    nodes.copy.assign(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        db_Node* node = src->node(i);
        db_Node* copy = nullptr;
        if (db_Atom* atom = db_vNodeAtom(node)) {
            // Without keepHydrogens a hydrogen gets no copy. Its bonds, group memberships and
            // coordinates then drop out in the later steps through the null entry.
            if (keepHydrogens || !du_tAtomIsHydrogen(atom)) {
                db_Atom* a = du_addAtom(dst, atom->elem());
                du_copyAtomFields(atom, a, 0);
                // Some properties belong to a conformation rather than to the atom, so they are
                // copied per conformation. dstGeom exists here because the caller creates or
                // demands it whenever srcGeom is given.
                if (srcGeom) du_copyConfNodeChemProps(srcGeom, atom, dstGeom, a);
                // dstFlat can be null even though srcFlat is set: a new fragment gets a layout up
                // front only when there is a source geometry too.
                if (srcFlat && dstFlat) du_copyConfNodeChemProps(srcFlat, atom, dstFlat, a);
                copy = a;
            }
        } else if (db_Marker* marker = db_vNodeMarker(node)) {
            copy = du_addMarker(dst, db_gMarkerType(marker));
        } else {
            ku_errFail("copyNodeInfo : unknown node encountered!!\n");
        }
        nodes.src[static_cast<size_t>(i)] = node;
        nodes.copy[static_cast<size_t>(i)] = copy;
    }
    // Memberships wait until the node list is complete, as a group can hold any node of the
    // fragment.
    for (size_t j = 0; j < groupCopies.size(); ++j) {
        const db_Group* g = src->group(static_cast<int>(j));
        for (int m = g->nodeMembsSize() - 1; m >= 0; --m) {
            db_Node* member = db_oNodeNMemb(g->nodeMemb(m));
            int pos = nodes.find(member);
            // A member outside src or missing from the node list means inconsistent data, unlike a
            // hydrogen left out on purpose, which is passed over on the next line.
            if (!member || member->frag() != src || pos < 0) fail("copyNodeInfo : Frag - Node mis-match!!\n");
            if (db_Node* copy = nodes.copy[static_cast<size_t>(pos)]) du_addGroupNode(groupCopies[j], copy);
        }
    }
}

// Bonds and measures, their group memberships (step E).
void copyEdgeInfo(db_Frag* src, db_Frag* dst, db_Flat* srcFlat, db_Geom* srcGeom, db_Flat* dstFlat, db_Geom* dstGeom,
                  const std::vector<db_Group*>& groupCopies, const dmi_NodeCopies& nodes)
{
    int count = src->edgesSize();
    // Indexed like the edges of src; an entry stays null when the edge isn't copied.
    std::vector<db_Edge*> copies(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
        db_Edge* edge = src->edge(i);
        // Edges refer to source nodes, so both ends are translated into positions that select the
        // copied nodes.
        int p1 = nodes.find(edge->node1());
        int p2 = nodes.find(edge->node2());
        if (p1 < 0 || p2 < 0) fail("copyEdgeInfo : Index not located!!\n");
        if (p1 == p2) fail("copyEdgeInfo : Identical node indices!!\n");
        db_Node* c1 = nodes.copy[static_cast<size_t>(p1)];
        db_Node* c2 = nodes.copy[static_cast<size_t>(p2)];
        // An edge goes with its end: when the hydrogens of a methyl group are left out, its three
        // C-H bonds are skipped here without an error.
        if (!c1 || !c2) continue;
        if (db_Bond* bond = db_vEdgeBond(edge)) {
            db_Atom* a1 = db_vNodeAtom(edge->node1());
            db_Atom* a2 = db_vNodeAtom(edge->node2());
            db_Atom* n1 = db_vNodeAtom(c1);
            db_Atom* n2 = db_vNodeAtom(c2);
            // A bond needs atoms at both ends, in the source and in the copy. A measure has no
            // such condition and may also end at a marker.
            if (!a1 || !a2 || !n1 || !n2) fail("copyEdgeInfo : Could not locate atom index!!\n");
            db_Bond* b = du_addBond(dst, n1, n2);
            if (srcGeom) du_copyConfEdgeChemProps(srcGeom, bond, dstGeom, b);
            if (srcFlat && dstFlat) du_copyConfEdgeChemProps(srcFlat, bond, dstFlat, b);
            du_copyBondFields(bond, a1, a2, b, n1, n2);
            copies[static_cast<size_t>(i)] = b;
        } else if (db_Measure* measure = db_vEdgeMeasure(edge)) {
            copies[static_cast<size_t>(i)] = du_addMeasure(dst, c1, c2, db_gMeasureLength(measure));
        } else {
            ku_errFail("copyEdgeInfo : unknown edge detected!!\n");
        }
    }
    for (size_t j = 0; j < groupCopies.size(); ++j) {
        const db_Group* g = src->group(static_cast<int>(j));
        for (int m = g->edgeMembsSize() - 1; m >= 0; --m) {
            const db_Edge* member = db_oEdgeEMemb(g->edgeMemb(m));
            // The edge's own index replaces a search, as copies follows the edge order of src.
            size_t pos = static_cast<size_t>(member->index());
            // A member of another fragment or an edge without a copy is passed over. This is more
            // lenient than the node memberships, where a foreign member is an error.
            if (member->frag() == src && pos < copies.size() && copies[pos]) du_addGroupEdge(groupCopies[j], copies[pos]);
        }
    }
}

// The transform of an instance (the identity without one); `inverted` inverts it.
db_Trans instanceTrans(db_ConfInst* inst, const db_Conf* conf, bool inverted, const char* mismatch)
{
    db_Trans t;
    if (!inst) return t;
    // An instance of another conformation would place the points in an unrelated frame, so the
    // pairing is checked before its transforms are used.
    if (db_oConfConfInst(inst) != conf) fail(mismatch);
    // Both parts of the placement go into one transform, composite first and position second.
    du_multTrans(db_fConfInstCompositeTrans(inst), db_fConfInstPositionTrans(inst), &t);
    if (inverted) du_invertTrans(&t);
    return t;
}

// Writes the points of the copied nodes into dstConf. Transform a takes a source point into the
// common frame and b from there into the frame of the destination; both are combined once, before
// the loop. With a shift of +5 in a and an inverted shift of +2 in b, x = 1 ends up at 1 + 5 - 2 =
// 4.
void copyConfPoints(const db_Frag* src, const db_Conf* srcConf, const dmi_NodeCopies& nodes, db_Conf* dstConf, const db_Trans& a,
                    const db_Trans& b)
{
    db_Trans t;
    du_multTrans(&a, &b, &t);
    for (int i = 0, n = src->nodesSize(); i < n; ++i) {
        const db_Node* node = src->node(i);
        int pos = nodes.find(node);
        // Nodes without a copy have no place in dstConf.
        if (pos < 0 || !nodes.copy[static_cast<size_t>(pos)]) continue;
        // p points at the stored coordinates of the copy, so the assignment and the transformation
        // below change dstConf directly.
        ku_Point* p = db_f2ConfNodePoint(dstConf, nodes.copy[static_cast<size_t>(pos)]);
        *p = *db_f2ConfNodePoint(srcConf, node);
        du_multPointTrans(p, &t);
    }
}

// Compares character codes, so neither the locale nor a negative char value matters.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Fills the coordinates once the nodes are copied; dm_appendFragFlatGeom and dm_convertFragToQuery
// both end up here. The nodes must already be in dst, and dstGeom must be set when srcGeom is.
// dstFlat is a reference because a layout may be created here.
void dmi_copyGeomAndFlat(const db_Frag* src, db_Flat* srcFlat, db_ConfInst* srcFlatInst, db_Geom* srcGeom, db_ConfInst* srcGeomInst,
                         const dmi_NodeCopies& nodes, db_Frag* dst, db_Flat*& dstFlat, db_ConfInst* dstFlatInst, db_Geom* dstGeom,
                         db_ConfInst* dstGeomInst)
{
    // The geometry decides: without it no coordinates are written, not even those of a given
    // layout.
    if (!srcGeom) return;
    const char* confMismatch = "copyGeomAndFlat : Conf - ConfInst mismatch!!\n";
    db_Trans a = instanceTrans(srcGeomInst, srcGeom, false, confMismatch);
    // Inverted, because the destination's instance leads out of its own frame while the points
    // have to be brought into it.
    db_Trans b = instanceTrans(dstGeomInst, dstGeom, true, confMismatch);
    copyConfPoints(src, srcGeom, nodes, dstGeom, a, b);
    // Without a source layout one is derived from the new geometry, so the points of dstGeom must
    // be written first. A layout that dst already has is overwritten with the derived one.
    if (!srcFlat) {
        if (!dstFlat) dstFlat = du_caFragFlat(dst, nullptr);
        if (!dstFlat) fail("copyGeomAndFlat : null Flat!!\n");
        du_FlatFromGeom(dstGeom, dstFlat);
        return;
    }
    const char* flatMismatch = "copyGeomAndFlat : Flat - ConfInst mismatch!!\n";
    a = instanceTrans(srcFlatInst, srcFlat, false, flatMismatch);
    b = instanceTrans(dstFlatInst, dstFlat, true, flatMismatch);
    copyConfPoints(src, srcFlat, nodes, dstFlat, a, b);
}

// Removes the prefix and then one hyphen with one to three digits at the end, so that repeated
// copies don't pile up suffixes. "%COPY%R1-12" gives "R1" and "%COPY%R12" gives "R12", but
// "%COPY%R1-1234" gives "R1-1234". A name without the prefix comes back unchanged, even "R1-12".
ku_str dmi_rootName(const ku_str& name)
{
    const char* text = name.c_str();
    int len = name.length();
    // The length is tested first, since the comparison reads copyPrefixLength characters.
    if (len < copyPrefixLength || std::string(text, static_cast<size_t>(copyPrefixLength)) != copyPrefix) return name;
    std::string s(text + copyPrefixLength, static_cast<size_t>(len - copyPrefixLength));
    // A position before the start is neither a digit nor a hyphen.
    auto at = [&s](long i) { return i >= 0 && i < static_cast<long>(s.size()) ? s[static_cast<size_t>(i)] : '\0'; };
    long n = static_cast<long>(s.size());
    long digits = 0;
    while (digits < 3 && isDigit(at(n - 1 - digits))) ++digits;
    if (digits == 0) return ku_str(s);
    // Three digits: the character before them decides even when it is a digit too.
    if (at(n - 1 - digits) == '-') return ku_str(s.substr(0, static_cast<size_t>(n - 1 - digits)));
    return ku_str(s);
}

// Copies in a fixed order: colliding names are prefixed, then groups, conformations, nodes, edges
// and coordinates follow, and the copies get their final names last. Without dst a new fragment is
// made; otherwise the copies are added to dst. The return value is the fragment that was filled.
db_Frag* dm_appendFragFlatGeom(db_Frag* src, db_Flat* srcFlat, db_ConfInst* srcFlatInst, db_Geom* srcGeom, db_ConfInst* srcGeomInst,
                               short keepHydrogens, db_Frag* dst, db_Flat* dstFlat, db_ConfInst* dstFlatInst, db_Geom* dstGeom,
                               db_ConfInst* dstGeomInst)
{
    if (!src) fail("dm_appendFragFlatGeom : null Frag!!\n");
    if (db_vFragQuery(src)) fail("dm_appendFragFlatGeom : Frag is Query!!\n");
    // The loops walk the lists of src while dst grows, so the two must differ.
    if (dst == src) fail("dm_appendFragFlatGeom : Frag copied into itself!!\n");
    bool made = false;
    if (dst) {
        if (db_vFragQuery(dst)) fail("dm_appendFragFlatGeom : Frag is Query!!\n");
        // An existing destination must bring a conformation for each one to be copied; only a new
        // fragment gets them created below.
        if (srcFlat && !dstFlat) fail("dm_appendFragFlatGeom : null Flat!!\n");
        if (srcGeom && !dstGeom) fail("dm_appendFragFlatGeom : null Geom!!\n");
        if ((dstGeom && dstGeom->frag() != dst)) fail("dm_appendFragFlatGeom : Frag - Geom mismatch!!\n");
        if ((dstFlat && dstFlat->frag() != dst)) fail("dm_appendFragFlatGeom : Frag - Flat mismatch!!\n");
    } else {
        dst = db_cFrag();
        if (!dst) fail("dm_appendFragFlatGeom : null Frag!!\n");
        dst->setName(ku_str("copyFrag"));
        dstFlat = nullptr;
        dstGeom = nullptr;
        // Remembers who made the fragment, as only one made here may be deleted on an error.
        made = true;
    }
    try {
        // Lives inside the try block, so the source has its names back before the handler below
        // runs.
        PrefixedNames prefixed;
        // Must come before copyGroupInfo, which reads the prefixed names for the copies.
        imposeFlatNameSpace(src, dst, prefixed);
        std::vector<db_Group*> srcGroups, groupCopies;
        copyGroupInfo(src, dst, srcGroups, groupCopies);
        if (srcGeom) {
            if (srcGeom->frag() != src) fail("dm_appendFragFlatGeom : Frag - Geom mismatch!!\n");
            // True only for a new fragment. Geometry and layout must exist before the nodes,
            // because copyNodeInfo and copyEdgeInfo store properties in them.
            if (!dstGeom) {
                dstGeom = du_caFragGeom(dst, nullptr);
                if (!dstGeom) fail("dm_appendFragFlatGeom : null Geom!!\n");
                du_rConfName(dstGeom, srcGeom->name());
            }
            if (srcFlat) {
                if (srcFlat->frag() != src) fail("dm_appendFragFlatGeom : Frag - Flat mismatch!!\n");
                if (!dstFlat) {
                    dstFlat = du_caFragFlat(dst, nullptr);
                    if (!dstFlat) fail("dm_appendFragFlatGeom : null Flat!!\n");
                    du_rConfName(dstFlat, srcFlat->name());
                }
            }
        } else if (srcFlat && srcFlat->frag() != src) {
            fail("dm_appendFragFlatGeom : Frag - Flat mismatch!!\n");
        }
        dmi_NodeCopies nodes;
        copyNodeInfo(src, dst, srcFlat, srcGeom, dstFlat, dstGeom, keepHydrogens != 0, groupCopies, nodes);
        copyEdgeInfo(src, dst, srcFlat, srcGeom, dstFlat, dstGeom, groupCopies, nodes);
        dmi_copyGeomAndFlat(src, srcFlat, srcFlatInst, srcGeom, srcGeomInst, nodes, dst, dstFlat, dstFlatInst, dstGeom, dstGeomInst);
        cleanFlatNameSpace(dst, prefixed, srcGroups, groupCopies);
    } catch (...) {
        // A fragment passed in by the caller is kept and may hold what was added before the error.
        if (made) du_deleteFrag(dst);
        throw;
    }
    return dst;
}

// Tests src itself so that the message names this function, then leaves everything else to
// dm_appendFragFlatGeom, where a null dst asks for a new fragment.
db_Frag* dm_copyFragFlatGeom(db_Frag* src, db_Flat* srcFlat, db_ConfInst* srcFlatInst, db_Geom* srcGeom, db_ConfInst* srcGeomInst,
                             short keepHydrogens)
{
    if (!src) fail("dm_copyFragFlatGeom : null Frag!!\n");
    return dm_appendFragFlatGeom(src, srcFlat, srcFlatInst, srcGeom, srcGeomInst, keepHydrogens, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
}
