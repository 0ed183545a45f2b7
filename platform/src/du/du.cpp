/*
 * Builds, measures, copies, names and deletes the parts of a molecular fragment: its nodes, edges
 * and conformations. Creation functions check their arguments, append the new object to the
 * fragment, then join an edge to its two end nodes. Deletion functions take the caller's pointer
 * by reference and leave it null. Fragment names are checked against the other fragments of the
 * compound, and conformation names against the other conformations the fragment owns. Chirality
 * codes are held by each conformation under the atom's index, so an atom and a conformation must
 * share a fragment before the index means anything.
 */
#include "zym/du/du.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../db/dbAssert.h"

namespace {

// Copies what all conformations share, matching points by index. The name is left out, so a caller
// that wants it must set it.
void copyConfFields(const db_Conf* src, db_Conf* dst)
{
    // The two may belong to fragments of different size: with 12 source and 10 destination points,
    // the first 10 are copied and nothing is written past the end.
    int n = src->pointsSize() < dst->pointsSize() ? src->pointsSize() : dst->pointsSize();
    for (int i = 0; i < n; ++i) *dst->point(i) = *src->point(i);
    for (int m = 0; m < 3; ++m) dst->setMark(m, src->mark(m));
    dst->setCenter(src->centerX(), src->centerY(), src->centerZ());
    dst->copyProps(src);
}

// The recorded flag travels with the energy, because du_rGeomAbsEnergy counts an energy towards
// the fragment's minimum only when that flag is set.
void copyGeomFields(const db_Geom* src, db_Geom* dst)
{
    copyConfFields(src, dst);
    dst->setAbsEnergy(src->absEnergy());
    dst->setEnergyRecorded(src->energyRecorded());
}

// The conformation passed as except is skipped, so its own current name does not count as taken.
bool confNameTaken(const db_Frag* frag, const db_Conf* except, const ku_str& name)
{
    // Without a fragment there are no rivals, so every name is free.
    if (!frag) return false;
    for (int i = 0, n = frag->ownedConfsSize(); i < n; ++i) {
        const db_Conf* c = frag->ownedConf(i);
        if (c != except && c->name() == name) return true;
    }
    return false;
}

// Whether conf is the first conformation of its fragment to hold the name: in
// list order, the conformations outside the list after those in it.
bool firstHolder(const db_Conf* conf, const ku_str& name)
{
    const db_Frag* frag = conf->frag();
    if (!frag) return true;
    for (const db_Conf* c = frag->firstConf(); c; c = frag->nextConf(c))
        if (c->name() == name) return c == conf;
    for (int i = 0, n = frag->ownedConfsSize(); i < n; ++i) {
        const db_Conf* c = frag->ownedConf(i);
        if (c->name() == name) return c == conf;
    }
    return true;
}
}  // namespace

// --- counts, tests, look-ups ------------------------------------------------------------

int du_sAtomBond(const db_Atom* atom)
{
    if (!atom) db_nullArg("du_sAtomBond", "atom");
    const db_EdgeList& edges = atom->edges();
    int count = 0;
    for (int i = 0, n = edges.size(); i < n; ++i)
        if (edges[i]->isBond()) ++count;
    return count;
}

int du_sFragAtom(const db_Frag* frag)
{
    // Nodes also include markers, so the result can be smaller than nodesSize().
    if (!frag) db_nullArg("du_sFragAtom", "frag");
    int count = 0;
    for (int i = 0, n = frag->nodesSize(); i < n; ++i)
        if (frag->node(i)->objKind() == db_kAtom) ++count;
    return count;
}

int du_sFragBond(const db_Frag* frag)
{
    if (!frag) db_nullArg("du_sFragBond", "frag");
    int count = 0;
    for (int i = 0, n = frag->edgesSize(); i < n; ++i)
        if (frag->edge(i)->isBond()) ++count;
    return count;
}

int du_sNodeEdge(const db_Node* node)
{
    if (!node) db_nullArg("du_sNodeEdge", "node");
    return node->edgesSize();
}

short du_tAtomIsHydrogen(const db_Atom* atom)
{
    if (!atom) db_nullArg("du_tAtomIsHydrogen", "atom");
    // An atom without an element is not a hydrogen; the test also keeps the null element from
    // being dereferenced.
    return atom->elem() && atom->elem()->atomicNumber() == 1 ? 1 : 0;
}

short du_gAtomBondingOrder(const db_Atom* atom)
{
    if (!atom) db_nullArg("du_gAtomBondingOrder", "atom");
    // Bond codes are in hundredths of a bond order, and the division comes after the sum so that
    // fractions can add up: 150 + 150 + 100 gives 4, whereas dividing each first would give 3. A
    // remainder is cut off, so 150 + 100 gives 2.
    int sum = 0;
    for (const db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) sum += b->code();
    return static_cast<short>(sum / 100);
}

db_Elem* du_getElem(int atomicNumber) { return db_fDBHeader()->elem(atomicNumber); }

db_Elem* du_getElem(db_ElemType type) { return db_fDBHeader()->elem(static_cast<int>(type)); }

db_Bond* du_f2Atom1Atom2Bond(const db_Atom* a, const db_Atom* b)
{
    if (!a || !b) db_nullArg("du_f2Atom1Atom2Bond", "atom");
    // Walk the atom with fewer edges.
    if (b->edgesSize() < a->edgesSize()) std::swap(a, b);
    for (db_Bond* bond = a->firstBond(); bond; bond = a->nextBond(bond))
        if (bond->otherEdgeOwner(a) == b) return bond;
    return nullptr;
}

// Accepts an edge of any kind, measures included, where du_f2Atom1Atom2Bond looks at bonds only.
// The first match is returned, or null if there is none.
db_Edge* du_f2Node1Node2Edge(const db_Node* a, const db_Node* b)
{
    if (!a || !b) db_nullArg("du_f2Node1Node2Edge", "node");
    if (b->edgesSize() < a->edgesSize()) std::swap(a, b);
    const db_EdgeList& edges = a->edges();
    for (int i = 0, n = edges.size(); i < n; ++i)
        if (edges[i]->otherEdgeOwner(a) == b) return edges[i];
    return nullptr;
}

// Floods outwards from the first atom along bonds and compares the atoms reached with the atom
// count. Measures do not connect anything and markers are not counted. Five atoms bonded as 3 + 2
// reach 3, which is not 5, so the result is 0.
short du_tFragIsConnected(const db_Frag* frag)
{
    if (!frag) db_nullArg("du_tFragIsConnected", "frag");
    db_Atom* first = frag->firstAtom();
    // A fragment without atoms counts as connected.
    if (!first) return 1;
    // Sized by nodes, not atoms, because index() runs over all nodes and an atom may come after a
    // marker.
    std::vector<char> seen(static_cast<size_t>(frag->nodesSize()), 0);
    std::vector<const db_Atom*> stack;
    stack.push_back(first);
    seen[static_cast<size_t>(first->index())] = 1;
    int reached = 1;
    while (!stack.empty()) {
        const db_Atom* a = stack.back();
        stack.pop_back();
        for (const db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_vNodeAtom(b->otherEdgeOwner(a));
            if (!o || seen[static_cast<size_t>(o->index())]) continue;
            // Marked when pushed, not when popped; otherwise an atom in a ring could be pushed
            // twice and counted twice in reached.
            seen[static_cast<size_t>(o->index())] = 1;
            ++reached;
            stack.push_back(o);
        }
    }
    return reached == du_sFragAtom(frag) ? 1 : 0;
}

double du_calcLength(const ku_Point* p1, const ku_Point* p2)
{
    if (!p1 || !p2) db_nullArg("du_calcLength", "point");
    return p1->distance(*p2);
}

// Returns the torsion about p2-p3 in radians, from 0 up to but not including 2*pi. With p1
// (1,0,0), p2 (0,0,0), p3 (0,0,1) and p4 (0,1,1), y is 1 and x is 0, giving pi/2; p4 (0,-1,1)
// gives -pi/2, returned as 3*pi/2.
double du_calcDihedral(const ku_Point* p1, const ku_Point* p2, const ku_Point* p3, const ku_Point* p4)
{
    if (!p1 || !p2 || !p3 || !p4) db_nullArg("du_calcDihedral", "point");
    ku_Point b1 = *p2 - *p1, b2 = *p3 - *p2, b3 = *p4 - *p3;
    ku_Point n1 = b1.cross(b2), n2 = b2.cross(b3);
    double len2 = b2.length();
    if (len2 == 0.0) return 0.0;
    // Dividing by the axis length puts y on the same scale as x: they are the sine and cosine of
    // the angle, both times the lengths of the two normals.
    double y = n1.cross(n2).dot(b2) / len2;
    double x = n1.dot(n2);
    // Both are zero when three successive points lie on a line and the angle is undefined; 0 is
    // returned by convention.
    if (x == 0.0 && y == 0.0) return 0.0;
    const double twoPi = 6.283185307179586476925286766559;
    double a = std::atan2(y, x);
    if (a < 0.0) a += twoPi;
    // A tiny negative angle plus twoPi can round to twoPi itself, which would break the half-open
    // range.
    if (a >= twoPi) a = 0.0;
    return a;
}

// --- creation ---------------------------------------------------------------------------------

db_Atom* du_addAtom(db_Frag* frag, db_Elem* elem)
{
    if (!frag) db_nullArg("du_addAtom", "frag");
    db_Atom* atom = new db_Atom;
    atom->setElem(elem);
    // Without an element there is no default to take, and the valence stays as the constructor
    // left it.
    if (elem) atom->setValence(elem->defaultValence());
    frag->addNode(atom, frag->nodesSize());
    return atom;
}

// Both atoms must already belong to frag and must differ. All checks run before the allocation, so
// a refused call creates no bond. Atom a is attached as the first end and b as the second.
db_Bond* du_addBond(db_Frag* frag, db_Atom* a, db_Atom* b)
{
    if (!frag) db_nullArg("du_addBond", "frag");
    if (!a || !b) db_nullArg("du_addBond", "atom");
    if (a->frag() != frag || b->frag() != frag) db_assertText("du_addBond", ": atom of another fragment\n");
    if (a == b) db_assertText("du_addBond", ": an atom cannot be bonded to itself\n");
    db_Bond* bond = new db_Bond;
    // 100 is one whole bond order, as du_gAtomBondingOrder counts it.
    bond->setCode(100);
    frag->addEdge(bond, frag->edgesSize());
    a->addFirstEdge(bond, nullptr);
    b->addSecondEdge(bond, nullptr);
    return bond;
}

db_Marker* du_addMarker(db_Frag* frag, int type)
{
    if (!frag) db_nullArg("du_addMarker", "frag");
    db_Marker* marker = new db_Marker(type);
    frag->addNode(marker, frag->nodesSize());
    return marker;
}

db_Measure* du_addMeasure(db_Frag* frag, db_Node* a, db_Node* b, double length)
{
    if (!frag) db_nullArg("du_addMeasure", "frag");
    if (!a || !b) db_nullArg("du_addMeasure", "node");
    if (a->frag() != frag || b->frag() != frag) db_assertText("du_addMeasure", ": node of another fragment\n");
    if (a == b) db_assertText("du_addMeasure", ": a node cannot be measured against itself\n");
    db_Measure* m = new db_Measure(length);
    frag->addEdge(m, frag->edgesSize());
    a->addFirstEdge(m, nullptr);
    b->addSecondEdge(m, nullptr);
    return m;
}

db_Geom* du_caFragGeom(db_Frag* frag, db_Conf* after)
{
    if (!frag) db_nullArg("du_caFragGeom", "frag");
    db_Geom* geom = new db_Geom(frag);
    frag->addGeom(geom, after);
    // The first geometry made this way becomes the fragment's own; later ones leave that choice
    // alone.
    if (!frag->ownGeom()) frag->setOwnGeom(geom);
    return geom;
}

// Adds a duplicate of source to the same fragment. The fields are filled in before the geometry
// joins the list. The name is not copied, since du_rConfName refuses a name that another
// conformation holds.
db_Geom* du_caFragGeom(db_Geom* source, db_Conf* after)
{
    if (!source) db_nullArg("du_caFragGeom", "geom");
    db_Frag* frag = source->frag();
    if (!frag) db_assertText("du_caFragGeom", ": the geometry has no fragment\n");
    db_Geom* geom = new db_Geom(frag);
    copyGeomFields(source, geom);
    frag->addGeom(geom, after);
    return geom;
}

db_Flat* du_caFragFlat(db_Frag* frag, db_Conf* after)
{
    if (!frag) db_nullArg("du_caFragFlat", "frag");
    db_Flat* flat = new db_Flat(frag);
    flat->setMark2D(1);
    frag->addGeom(flat, after);
    if (!frag->ownFlat()) frag->setOwnFlat(flat);
    return flat;
}

// --- deletion -----------------------------------------------------------------------------------

// Deletes a node with its edges.
static void deleteNodeAndEdges(db_Node* node)
{
    while (node->edgesSize() > 0) delete node->firstEdge();
    // The loop above ends only because deleting an edge takes it off the node's edge list. The
    // edges must go first, while the node they refer to still exists.
    delete node;
}

// Deletes the atom's bonds and measures too, so other pointers to those edges are dangling
// afterwards. A null atom is ignored.
void du_deleteAtom(db_Atom*& atom)
{
    if (!atom) return;
    deleteNodeAndEdges(atom);
    atom = nullptr;
}

void du_deleteBond(db_Bond*& bond)
{
    // Deleting null does nothing in C++, so a null bond is accepted here, as in the similar
    // functions below.
    delete bond;
    bond = nullptr;
}

void du_deleteEdge(db_Edge*& edge)
{
    delete edge;
    edge = nullptr;
}

void du_deleteNode(db_Node*& node)
{
    if (!node) return;
    deleteNodeAndEdges(node);
    node = nullptr;
}

void du_deleteFrag(db_Frag*& frag)
{
    delete frag;
    frag = nullptr;
}

void du_kFrag(db_Frag*& frag) { du_deleteFrag(frag); }

void du_deleteCompound(db_Compound*& compound)
{
    delete compound;
    compound = nullptr;
}

void du_deleteGeom(db_Geom*& geom, int flag)
{
    (void)flag;
    delete geom;
    geom = nullptr;
}

void du_dkFragGeom(db_Geom*& geom) { du_deleteGeom(geom, 1); }

void du_dkFragGeom(db_Frag* frag, db_Geom*& geom)
{
    // A null geometry passes this test and the deletion then does nothing.
    if (geom && geom->frag() != frag) db_assertText("du_dkFragGeom", ": geometry of another fragment\n");
    du_deleteGeom(geom, 1);
}

void du_deleteConf(db_Conf*& conf)
{
    delete conf;
    conf = nullptr;
}

// --- copies ----------------------------------------------------------------------------------------

db_Geom* du_copyGeom(db_Frag* src, db_Frag* dst, db_Geom* g)
{
    if (!src || !dst) db_nullArg("du_copyGeom", "frag");
    if (!g) db_nullArg("du_copyGeom", "geom");
    if (g->frag() != src) db_assertText("du_copyGeom", ": geometry of another fragment\n");
    db_Geom* copy = new db_Geom(dst);
    copyGeomFields(g, copy);
    copy->setName(g->name());
    return copy;
}

// Copies coordinates only. The marks, centre, properties and name of dst stay as they are, unlike
// in copyConfFields.
void du_copyConf(const db_Conf* src, db_Conf* dst)
{
    if (!src || !dst) db_nullArg("du_copyConf", "conf");
    int n = src->pointsSize() < dst->pointsSize() ? src->pointsSize() : dst->pointsSize();
    for (int i = 0; i < n; ++i) *dst->point(i) = *src->point(i);
}

// Projects the geometry onto the xy plane by dropping z. Points beyond the shorter of the two
// lists are left untouched.
void du_FlatFromGeom(const db_Geom* geom, db_Flat* flat)
{
    if (!geom) db_nullArg("du_FlatFromGeom", "geom");
    if (!flat) db_nullArg("du_FlatFromGeom", "flat");
    int n = geom->pointsSize() < flat->pointsSize() ? geom->pointsSize() : flat->pointsSize();
    for (int i = 0; i < n; ++i) {
        const ku_Point* p = geom->point(i);
        *flat->point(i) = ku_Point(p->x, p->y, 0.0);
    }
}

void du_copyAtomFields(const db_Atom* oldAtom, db_Atom* newAtom, short flag)
{
    if (!oldAtom || !newAtom) db_nullArg("du_copyAtomFields", "atom");
    // An element already set on the new atom wins. A copy preset to nitrogen stays nitrogen, while
    // its charge and valence still come from the old atom.
    if (!newAtom->elem()) newAtom->setElem(oldAtom->elem());
    newAtom->setCharge(oldAtom->charge());
    newAtom->setValence(oldAtom->valence());
    newAtom->setAromatic(oldAtom->aromatic());
    newAtom->setStereoFlags(oldAtom->stereoFlags());
    newAtom->setPartialCharge(oldAtom->partialCharge());
    if (flag) newAtom->copyProps(oldAtom);
}

void du_copyBondFields(const db_Bond* oldBond, const db_Atom* oldA1, const db_Atom* oldA2, db_Bond* newBond,
                       const db_Atom* newA1, const db_Atom* newA2)
{
    if (!oldBond || !newBond) db_nullArg("du_copyBondFields", "bond");
    newBond->setCode(oldBond->code());
    newBond->setRotatable(oldBond->rotatable());
    newBond->setInRing(oldBond->inRing());
    newBond->setBondKind(oldBond->bondKind());
    // Directions belong to a bond and one of its atoms, so they are carried over by matching
    // atoms: oldA1 to newA1 and oldA2 to newA2, whichever end each has in its bond. Both are read
    // before either is written, so the two bonds may be the same object.
    unsigned char d1 = db_gBondAtomDirection(oldBond, oldA1);
    unsigned char d2 = db_gBondAtomDirection(oldBond, oldA2);
    db_rBondAtomDirection(newBond, newA1, d1);
    db_rBondAtomDirection(newBond, newA2, d2);
}

void du_rGeomAbsEnergy(db_Geom* geom, double energy)
{
    if (!geom) db_nullArg("du_rGeomAbsEnergy", "geom");
    geom->setAbsEnergy(energy);
    geom->setEnergyRecorded(true);
    db_Frag* frag = geom->frag();
    if (!frag) return;
    // The minimum is worked out afresh because this geometry may have held the old one. With
    // energies -10 and -8, raising the first to -5 must give -8. Starting from the new energy also
    // covers a geometry outside the fragment's list.
    double low = energy;
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g))
        if (g->energyRecorded() && g->absEnergy() < low) low = g->absEnergy();
    frag->lowestEnergy = low;
}

// --- names --------------------------------------------------------------------------------------------

ku_str du_gFragName(const db_Frag* frag)
{
    if (!frag) db_nullArg("du_gFragName", "frag");
    return frag->name();
}

// Returns 0 and leaves the name unchanged when another fragment of the compound has it. Empty
// names may repeat, and a fragment outside a compound accepts any name.
short du_rFragName(db_Frag* frag, const ku_str& name)
{
    if (!frag) db_nullArg("du_rFragName", "frag");
    const db_Compound* compound = frag->compound();
    if (compound && name.length() > 0) {
        for (db_Frag* f = compound->firstFrag(); f; f = compound->nextFrag(f))
            if (f != frag && f->name() == name) return 0;
    }
    frag->setName(name);
    return 1;
}

ku_str du_genConfName(const db_Conf* conf)
{
    if (!conf) db_nullArg("du_genConfName", "conf");
    const char* stem = db_vConfGeom(conf) ? "Geom" : (db_vConfFlat(conf) ? "Flat" : "Conf");
    // The loop ends because a fragment owns finitely many conformations. If the others are Geom1
    // and Geom3, the result is Geom2, the first gap. The name is only returned, not set.
    for (int k = 1;; ++k) {
        ku_str name(std::string(stem) + std::to_string(k));
        if (!confNameTaken(conf->frag(), conf, name)) return name;
    }
}

short du_rConfName(db_Conf* conf, const ku_str& name)
{
    if (!conf) db_nullArg("du_rConfName", "conf");
    // Setting a name again is accepted for its first holder even when duplicates already exist. If
    // two conformations are both called A, the first may be set to A again, while the second gets
    // 0. An empty name skips the check.
    if (name.length() > 0 && confNameTaken(conf->frag(), conf, name) && !(conf->name() == name && firstHolder(conf, name)))
        return 0;
    conf->setName(name);
    return 1;
}

// --- CIP chirality records -------------------------------------------------------------------------

namespace {
// The code after each null check dereferences the pointer, so db_nullArg must not return. An index
// from another fragment would address the record of an unrelated atom.
void checkAtomConf(const char* who, const db_Atom* atom, const db_Conf* conf)
{
    if (!atom) db_nullArg(who, "atom");
    if (!conf) db_nullArg(who, "conf");
    if (!atom->frag() || atom->frag() != conf->frag()) db_assertText(who, ": atom and conformation of different fragments\n");
}
}  // namespace

db_ChemPropChirality du_gAtomCIPChirality(const db_Atom* atom, const db_Conf* conf)
{
    checkAtomConf("du_gAtomCIPChirality", atom, conf);
    return conf->cipChirality(atom->index());
}

void du_rAtomCIPChirality(db_Atom* atom, db_Conf* conf, db_ChemPropChirality code)
{
    checkAtomConf("du_rAtomCIPChirality", atom, conf);
    conf->setCipChirality(atom->index(), code);
}

void du_kAtomCIPChirality(db_Atom* atom, db_Conf* conf)
{
    checkAtomConf("du_kAtomCIPChirality", atom, conf);
    conf->setCipChirality(atom->index(), db_ChiralityNone);
}

// Clears the atom's code in every conformation the fragment owns, including those outside its
// list. An atom without a fragment has no records to clear.
void du_kAtomCIPChirality(db_Atom* atom)
{
    if (!atom) db_nullArg("du_kAtomCIPChirality", "atom");
    db_Frag* frag = atom->frag();
    if (!frag) return;
    for (int i = 0, n = frag->ownedConfsSize(); i < n; ++i) frag->ownedConf(i)->setCipChirality(atom->index(), db_ChiralityNone);
}
