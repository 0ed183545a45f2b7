/*
 * Turns short text such as "C N O O" and "0-1 1-2:200 1-3:200" into molecules for the tests.
 * Tokens are parsed into atom and bond records that a FragSpec collects, and build() checks the
 * collection as a whole before it makes the fragment and hands it over in an owning FragPtr. The
 * place of an atom in the list is its index, and bonds, points and later lookups all rely on that
 * order. The ready-made molecules go through the same builder, while crudePlace gives rough
 * coordinates to a fragment that already exists. Malformed specs end in one shared failure routine
 * that does not return.
 */
#include "fixture.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "zym/du/du.h"

namespace zt {

namespace {

// Callers use a value right after testing it, without an else branch, so this must not return.
[[noreturn]] void fail(const std::string& text)
{
    std::string t = "zt::" + text + "\n";
    ku_err::ku_assertFail(t.c_str());
}

std::vector<std::string> splitBlanks(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) out.push_back(tok);
    return out;
}

// Reads unsigned digits at pos and leaves pos on the first character after them. A sign is not
// accepted, which lets the "-" of "0-1" serve as a separator; the token is passed only for the
// message.
int parseInt(const std::string& text, size_t& pos, const std::string& token)
{
    size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos == start) fail("FragSpec: number expected in \"" + token + "\"");
    return std::atoi(text.substr(start, pos - start).c_str());
}

// A token is a symbol, then an optional charge, then an optional ":valence". "Cu+2" gives charge
// 2, "O-" gives -1 and "N+:0" gives charge 1 with valence 0.
AtomSpec parseAtom(const std::string& token)
{
    AtomSpec a;
    size_t pos = 0;
    if (token.empty() || !std::isalpha(static_cast<unsigned char>(token[0]))) fail("FragSpec: bad atom \"" + token + "\"");
    // A lower-case first letter marks the atom aromatic. The symbol keeps its case here; elementOf
    // raises the first letter before the lookup.
    a.aromatic = std::islower(static_cast<unsigned char>(token[0])) ? 1 : 0;
    pos = 1;
    while (pos < token.size() && std::islower(static_cast<unsigned char>(token[pos]))) ++pos;
    a.symbol = token.substr(0, pos);
    if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
        char sign = token[pos];
        int count = 0;
        while (pos < token.size() && token[pos] == sign) {
            ++count;
            ++pos;
        }
        // Digits count only after a single sign, so "S+2" and "S++" both mean 2, while "S++2"
        // leaves the "2" unread and fails the check at the end.
        if (count == 1 && pos < token.size() && std::isdigit(static_cast<unsigned char>(token[pos])))
            count = parseInt(token, pos, token);
        a.charge = sign == '+' ? count : -count;
    }
    if (pos < token.size() && token[pos] == ':') {
        ++pos;
        a.valence = parseInt(token, pos, token);
    }
    if (pos != token.size()) fail("FragSpec: bad atom \"" + token + "\"");
    return a;
}

// "0-1:150" gives atoms 0 and 1 with code 150; without the colon the code keeps the default of
// BondSpec. Whether the indices exist is checked only in build().
BondSpec parseBond(const std::string& token)
{
    BondSpec b;
    size_t pos = 0;
    b.a = parseInt(token, pos, token);
    if (pos >= token.size() || token[pos] != '-') fail("FragSpec: bad bond \"" + token + "\"");
    ++pos;
    b.b = parseInt(token, pos, token);
    if (pos < token.size() && token[pos] == ':') {
        ++pos;
        b.code = parseInt(token, pos, token);
    }
    if (pos != token.size()) fail("FragSpec: bad bond \"" + token + "\"");
    return b;
}

db_Elem* elementOf(const std::string& symbol)
{
    std::string s = symbol;
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    db_Elem* e = db_fDBHeader()->findElem(s.c_str());
    if (!e) fail("FragSpec: unknown element \"" + symbol + "\"");
    return e;
}

// A zero vector comes back unchanged, which avoids a division by zero.
ku_Point unit(const ku_Point& p)
{
    double l = p.length();
    return l > 0.0 ? p / l : p;
}

const double kPi = 3.14159265358979323846;
// Held in radians, about 1.911, as the trigonometric calls and placeInternal expect.
const double kTetra = std::acos(-1.0 / 3.0);  // 109.47 degrees

}  // namespace

// --- FragPtr -------------------------------------------------------------------------

FragPtr::~FragPtr() { reset(); }

// The source is emptied before this holder takes the fragment, so two holders never own it at
// once; the fragment held before is deleted by reset.
FragPtr& FragPtr::operator=(FragPtr&& other) noexcept
{
    if (this != &other) {
        db_Frag* f = other.release();
        reset(f);
    }
    return *this;
}

db_Frag* FragPtr::release()
{
    db_Frag* f = frag_;
    frag_ = nullptr;
    return f;
}

// Resetting to the fragment already held deletes nothing, so the pointer stays valid.
void FragPtr::reset(db_Frag* frag)
{
    db_Frag* old = frag_;
    frag_ = frag;
    if (old && old != frag) du_deleteFrag(old);
}

// Gives a non-null atom or fails, so tests can use the result directly. The index is the position
// in the spec's atom list for fragments made by build().
db_Atom* FragPtr::atom(int i) const
{
    db_Atom* a = db_vNodeAtom(frag_ ? frag_->node(i) : nullptr);
    if (!a) fail("FragPtr::atom: node " + std::to_string(i) + " is not an atom");
    return a;
}

db_Bond* FragPtr::bond(int i) const
{
    db_Bond* b = db_vEdgeBond(frag_ ? frag_->edge(i) : nullptr);
    if (!b) fail("FragPtr::bond: edge " + std::to_string(i) + " is not a bond");
    return b;
}

db_Geom* FragPtr::geom() const { return frag_ ? frag_->ownGeom() : nullptr; }

// --- FragSpec --------------------------------------------------------------------------

FragSpec& FragSpec::atom(const std::string& symbol, int charge)
{
    AtomSpec a = parseAtom(symbol);
    if (charge != 0) a.charge = charge;
    atomList.push_back(a);
    return *this;
}

FragSpec& FragSpec::atoms(const std::string& tokens)
{
    for (const std::string& t : splitBlanks(tokens)) atomList.push_back(parseAtom(t));
    return *this;
}

// The indices may name atoms that are added later, since they are checked only in build().
FragSpec& FragSpec::bond(int a, int b, int code)
{
    BondSpec s;
    s.a = a;
    s.b = b;
    s.code = code;
    bondList.push_back(s);
    return *this;
}

FragSpec& FragSpec::bonds(const std::string& tokens)
{
    for (const std::string& t : splitBlanks(tokens)) bondList.push_back(parseBond(t));
    return *this;
}

FragSpec& FragSpec::point(double x, double y, double z)
{
    points.emplace_back(x, y, z);
    return *this;
}

// "0,0,0; 154,0,0" adds two points. Blank items are skipped, so an empty text adds none and a
// closing semicolon does no harm.
FragSpec& FragSpec::coords(const std::string& triples)
{
    std::istringstream in(triples);
    std::string item;
    while (std::getline(in, item, ';')) {
        if (splitBlanks(item).empty()) continue;
        double v[3];
        std::istringstream parts(item);
        std::string num;
        int k = 0;
        while (std::getline(parts, num, ',')) {
            // Tested before the write, because a fourth number would land beyond the end of v.
            if (k == 3) fail("FragSpec: bad point \"" + item + "\"");
            char* end = nullptr;
            v[k] = std::strtod(num.c_str(), &end);
            if (end == num.c_str()) fail("FragSpec: bad point \"" + item + "\"");
            ++k;
        }
        if (k != 3) fail("FragSpec: bad point \"" + item + "\"");
        points.emplace_back(v[0], v[1], v[2]);
    }
    return *this;
}

FragSpec& FragSpec::name(const std::string& text)
{
    fragName = text;
    return *this;
}

// Points are all or nothing: either none, or one for each atom in atom order. The spec is not
// changed, so each call makes a separate fragment.
FragPtr FragSpec::build() const
{
    if (!points.empty() && points.size() != atomList.size())
        fail("FragSpec: " + std::to_string(points.size()) + " points for " + std::to_string(atomList.size()) + " atoms");
    // Elements and bond indices are checked before the fragment is created, so a bad spec stops
    // with nothing half built.
    std::vector<db_Elem*> elems;
    for (const AtomSpec& a : atomList) elems.push_back(elementOf(a.symbol));
    int n = static_cast<int>(atomList.size());
    for (const BondSpec& b : bondList)
        if (b.a < 0 || b.a >= n || b.b < 0 || b.b >= n || b.a == b.b)
            fail("FragSpec: bad bond " + std::to_string(b.a) + "-" + std::to_string(b.b));

    FragPtr frag(db_cFrag());
    frag->setName(ku_str(fragName));
    frag->allocNodes(n);
    frag->allocEdges(static_cast<int>(bondList.size()));
    for (int i = 0; i < n; ++i) {
        const AtomSpec& s = atomList[static_cast<size_t>(i)];
        db_Atom* a = du_addAtom(frag.get(), elems[static_cast<size_t>(i)]);
        a->setCharge(s.charge);
        a->setAromatic(s.aromatic);
        // A negative valence means none was given and leaves the atom's own value alone; a written
        // 0 is stored.
        if (s.valence >= 0) a->setValence(s.valence);
    }
    // Needs all atoms in place first, as the ends are looked up by index.
    for (const BondSpec& s : bondList) {
        db_Bond* b = du_addBond(frag.get(), frag.atom(s.a), frag.atom(s.b));
        b->setCode(s.code);
    }
    if (!points.empty()) {
        db_Geom* g = du_caFragGeom(frag.get(), nullptr);
        for (int i = 0; i < n; ++i) *g->point(i) = points[static_cast<size_t>(i)];
    }
    return frag;
}

FragPtr makeFrag(const std::string& atoms, const std::string& bonds, const std::string& coords)
{
    FragSpec s;
    s.atoms(atoms).bonds(bonds).coords(coords);
    return s.build();
}

// --- ready-made molecules -----------------------------------------------------------------

ku_Point placeInternal(const ku_Point& a, const ku_Point& b, const ku_Point& c, double length, double angle,
                       double dihedral)
{
    // Builds a frame at c: bc along the bond, n normal to the plane of a, b and c, and m in that
    // plane on the side of a. The new point has the given angle b-c-point and dihedral
    // a-b-c-point, both in radians; dihedral 0 is syn to a and pi is anti. The three points must
    // not be collinear, or n and m vanish and the result falls on the line b-c.
    ku_Point bc = unit(c - b);
    ku_Point n = unit((b - a).cross(bc));
    ku_Point m = n.cross(bc);
    double dx = -length * std::cos(angle);
    double dy = length * std::sin(angle) * std::cos(dihedral);
    double dz = length * std::sin(angle) * std::sin(dihedral);
    return c + bc * dx + m * dy + n * dz;
}

FragPtr benzene(bool hydrogens, bool geometry)
{
    FragSpec s;
    s.atoms("c c c c c c").bonds("0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150");
    if (hydrogens) {
        for (int i = 0; i < 6; ++i) s.atom("H").bond(i, 6 + i);
    }
    if (geometry) {
        // The side of a regular hexagon equals its radius, so ring bonds are 139 long; hydrogens
        // at radius 248 on the same rays give C-H bonds of 248 - 139 = 109. Ring points come first
        // to match the atom order.
        for (int i = 0; i < 6; ++i) s.point(139.0 * std::cos(i * kPi / 3), 139.0 * std::sin(i * kPi / 3), 0.0);
        if (hydrogens)
            for (int i = 0; i < 6; ++i) s.point(248.0 * std::cos(i * kPi / 3), 248.0 * std::sin(i * kPi / 3), 0.0);
    }
    return s.build();
}

// Atom 0 is the nitrogen and gets no hydrogen, so carbon i carries atom 5 + i, from 6 to 10.
FragPtr pyridine(bool hydrogens)
{
    FragSpec s;
    s.atoms("n c c c c c").bonds("0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150");
    if (hydrogens)
        for (int i = 1; i < 6; ++i) s.atom("H").bond(i, 5 + i);
    return s.build();
}

FragPtr pyrrole(bool hydrogens)
{
    FragSpec s;
    s.atoms("n c c c c").bonds("0-1:150 1-2:150 2-3:150 3-4:150 4-0:150");
    if (hydrogens) {
        // The hydrogen on nitrogen takes index 5, which shifts those of carbons 1 to 4 to 6
        // through 9.
        s.atom("H").bond(0, 5);
        for (int i = 1; i < 5; ++i) s.atom("H").bond(i, 5 + i);
    }
    return s.build();
}

FragPtr cubane(bool hydrogens, bool geometry)
{
    FragSpec s;
    s.atoms("C C C C C C C C");
    // The three bits of an index are the corner's x, y and z, and bonded corners differ in one
    // bit. Bonding only from the clear bit to the set one makes each of the 12 edges once: corner
    // 0 gets 1, 2 and 4, corner 7 adds none.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit <= 4; bit <<= 1)
            if ((i & bit) == 0) s.bond(i, i | bit);
    if (hydrogens)
        for (int i = 0; i < 8; ++i) s.atom("H").bond(i, 8 + i);
    if (geometry) {
        const double e = 157.0;
        ku_Point centre(e / 2, e / 2, e / 2);
        std::vector<ku_Point> c;
        for (int i = 0; i < 8; ++i) c.emplace_back((i & 1) ? e : 0.0, (i & 2) ? e : 0.0, (i & 4) ? e : 0.0);
        for (const ku_Point& p : c) s.point(p.x, p.y, p.z);
        if (hydrogens)
            for (const ku_Point& p : c) {
                // Each hydrogen lies on the cube's diagonal, pointing away from the centre.
                ku_Point h = p + unit(p - centre) * 109.0;
                s.point(h.x, h.y, h.z);
            }
    }
    return s.build();
}

FragPtr ethanol(bool hydrogens)
{
    FragSpec s;
    s.atoms("C C O").bonds("0-1 1-2");
    // The version without hydrogens has no coordinates either.
    if (!hydrogens) return s.build();
    s.atoms("H H H H H H").bonds("0-3 0-4 0-5 1-6 1-7 2-8");
    ku_Point c1(0, 0, 0), c2(154, 0, 0);
    ku_Point o = c2 + ku_Point(std::cos(kPi - kTetra), std::sin(kPi - kTetra), 0.0) * 143.0;
    const double third = 2 * kPi / 3;
    ku_Point pts[9];
    pts[0] = c1;
    pts[1] = c2;
    pts[2] = o;
    // Dihedrals of 180, 300 and 60 degrees to the oxygen stagger the methyl group.
    for (int k = 0; k < 3; ++k) pts[3 + k] = placeInternal(o, c2, c1, 109.0, kTetra, kPi + k * third);
    // The oxygen itself lies at dihedral 0 in this frame, so plus and minus 120 degrees are the
    // two remaining tetrahedral places.
    pts[6] = placeInternal(o, c1, c2, 109.0, kTetra, third);
    pts[7] = placeInternal(o, c1, c2, 109.0, kTetra, -third);
    pts[8] = placeInternal(c1, c2, o, 96.0, kTetra, kPi);
    for (const ku_Point& p : pts) s.point(p.x, p.y, p.z);
    return s.build();
}

FragPtr alkane(int n, bool hydrogens)
{
    if (n < 1) fail("alkane: at least one carbon");
    FragSpec s;
    for (int i = 0; i < n; ++i) s.atom("C");
    for (int i = 1; i < n; ++i) s.bond(i - 1, i);
    if (hydrogens) {
        int h = n;
        for (int i = 0; i < n; ++i) {
            // Methane needs four hydrogens, chain ends three and inner carbons two; propane gets 3
            // + 2 + 3 = 8, with indices 3 to 10.
            int count = n == 1 ? 4 : (i == 0 || i == n - 1 ? 3 : 2);
            for (int k = 0; k < count; ++k) s.atom("H").bond(i, h++);
        }
    }
    return s.build();
}

FragPtr bigChain(int n)
{
    if (n < 1) fail("bigChain: at least one atom");
    FragSpec s;
    s.atomList.assign(static_cast<size_t>(n), parseAtom("C"));
    s.bondList.reserve(static_cast<size_t>(n));
    for (int i = 1; i < n; ++i) s.bond(i - 1, i);
    // Half the tetrahedral angle lies on each side of the vertical, so the zigzag has bonds of 154
    // and tetrahedral angles.
    const double dx = 154.0 * std::sin(kTetra / 2), dy = 154.0 * std::cos(kTetra / 2);
    s.points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s.point(i * dx, (i % 2) * dy, 0.0);
    return s.build();
}

FragPtr bigTree(int n)
{
    if (n < 1) fail("bigTree: at least one atom");
    FragSpec s;
    s.atomList.assign(static_cast<size_t>(n), parseAtom("C"));
    s.bondList.reserve(static_cast<size_t>(n));
    // Atom p is the parent of 3p + 1 to 3p + 3, so no atom has more than four bonds.
    for (int i = 1; i < n; ++i) s.bond((i - 1) / 3, i);
    s.points.reserve(static_cast<size_t>(n));
    // A grid of 32 by 32 per layer keeps the points distinct but ignores the bonds, so bonded
    // atoms can be far apart; atom 1024 starts the second layer.
    for (int i = 0; i < n; ++i) s.point(150.0 * (i % 32), 150.0 * ((i / 32) % 32), 150.0 * (i / 1024));
    return s.build();
}

// Walks the bonds breadth first from atom 0 and puts each new neighbour 130 from its parent in a
// random direction. Only atoms connected to atom 0 are placed. The generator is local, so a seed
// repeats its geometry within one build.
db_Geom* crudePlace(db_Frag* frag, unsigned seed)
{
    db_Geom* g = du_caFragGeom(frag, nullptr);
    const int n = frag->nodesSize();
    if (n == 0) return g;
    std::mt19937 rng(seed);
    std::normal_distribution<double> normal;
    std::vector<int> placed(static_cast<size_t>(n), 0);
    // Serves both as the queue of the walk and as the list of placed atoms; it grows during the
    // loop, hence the access by index.
    std::vector<int> order{0};
    placed[0] = 1;
    for (size_t k = 0; k < order.size(); ++k) {
        db_Atom* a = db_vNodeAtom(frag->node(order[k]));
        if (!a) continue;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* nb = db_oOtherAtomBond(b, a);
            const int j = nb->index();
            if (placed[static_cast<size_t>(j)]) continue;
            const ku_Point base = *db_f2ConfNodePoint(g, a);
            ku_Point p;
            // A try is accepted when no placed atom is nearer than 110, which the parent at 130
            // always passes. After 50 crowded tries the last point is kept, so close contacts
            // remain possible.
            for (int tries = 0; tries < 50; ++tries) {
                ku_Point d(normal(rng), normal(rng), normal(rng));
                d *= 130.0 / std::sqrt(d.dot(d));
                p = base;
                p += d;
                bool clear = true;
                for (int o : order) {
                    ku_Point q = *db_f2ConfNodePoint(g, frag->node(o));
                    q -= p;
                    if (q.dot(q) < 110.0 * 110.0) clear = false;
                }
                if (clear) break;
            }
            *db_f2ConfNodePoint(g, nb) = p;
            placed[static_cast<size_t>(j)] = 1;
            order.push_back(j);
        }
    }
    return g;
}

}  // namespace zt
