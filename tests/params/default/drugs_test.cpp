// The shipped default parameter file against drug-like molecules (tests/data/drugs.txt):
// read under the default "forceField.filename", every bonded term of every molecule
// finds a record by exact key or best match and never falls back to the built-in
// defaults, and the reference lengths of the common bonds are the experimental ones
// within 3 pm.
//
// The molecules are read with the library's SMILES reader, every hydrogen an atom;
// the terms are enumerated as the force-field topology does: every bond, the angles
// at every centre (a linear bend instead at linear centres), an out-of-plane term at
// trigonal centres with three neighbours, and the dihedrals about every bond whose
// ends are not linear and have outer atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dmElemProps.h"
#include "dmRingBonds.h"
#include "dmSmilesReader.h"
#include "fixture.h"
#include "messages.h"
#include "pa.h"
#include "paHeader.h"
#include "paSearchImpl.h"
#include "settings.h"
#include "zym/db/db.h"
#include "zym/kernel/kuVar.h"

namespace {

// --- the molecule table --------------------------------------------------------------------

// The molecule as the library's SMILES reader builds it: every implicit hydrogen an
// atom, every atom's valence decided by the reader. The lines carry no stereo marks,
// so the notices about stereo centres without them are turned off. A line the reader
// refuses, or that holds more than one molecule, stops the test with the reader's
// messages (reading clears the message log, so a molecule is read before any
// recorder).
zt::FragPtr readMolecule(const std::string& smiles)
{
    zt::MessageRecorder messages;
    ku_str text(smiles);
    short pos = 0;
    const auto flags = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);
    zt::FragPtr frag(dm_parseSmiles(text, &pos, flags, nullptr, nullptr, nullptr, 0));
    if (!frag || pos <= text.length()) {
        std::string why;
        for (const std::string& id : messages.identifiers()) why += ' ' + id;
        throw std::runtime_error("SMILES " + smiles + " not read as one molecule (at " + std::to_string(pos) + "):" + why);
    }
    return frag;
}

struct Entry {
    std::string name, smiles;
};

const std::vector<Entry>& moleculeTable()
{
    static const std::vector<Entry> table = [] {
        std::vector<Entry> out;
        std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/drugs.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            Entry e;
            if (!(words >> e.name) || e.name[0] == '#') continue;
            if (words >> e.smiles) out.push_back(e);
        }
        return out;
    }();
    return table;
}

// --- a molecule with its parameter context and atom types ----------------------------------

class Model {
public:
    explicit Model(const std::string& smiles) : frag_(readMolecule(smiles))
    {
        dm_markFragBondsInCycles(frag_.get());
        param_ = pa_createParam(frag_.get());
        for (int i = 0; i < frag_->nodesSize(); ++i) types_.push_back(pa_cAtom(param_, frag_.atom(i), 0));
    }
    ~Model()
    {
        for (pa_Atom*& t : types_) pa_purgeAtom(t);
        pa_purgeParam(param_);
    }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    db_Frag* frag() const { return frag_.get(); }
    db_Atom* atom(int i) const { return frag_.atom(i); }
    pa_Atom* type(int i) const { return types_[static_cast<size_t>(i)]; }
    pa_Param* param() const { return param_; }

    std::vector<int> neighbours(int i) const
    {
        std::vector<int> out;
        db_Atom* a = atom(i);
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) out.push_back(db_oOtherAtomBond(b, a)->index());
        return out;
    }

private:
    zt::FragPtr frag_;
    pa_Param* param_ = nullptr;
    std::vector<pa_Atom*> types_;
};

enum TermKind { bondTerm, angleTerm, dihedralTerm, ooplTerm, linBendTerm };

struct Term {
    TermKind kind;
    std::vector<int> atoms;  // in the search's argument order (centre second for angles and linear bends)
};

std::vector<Term> bondedTerms(const Model& m)
{
    std::vector<Term> out;
    db_Frag* f = m.frag();
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) out.push_back({bondTerm, {b->atom1()->index(), b->atom2()->index()}});
    for (int c = 0; c < f->nodesSize(); ++c) {
        const std::vector<int> nb = m.neighbours(c);
        const dm_SymmetryGroupType sym = dm_calcCrudeAtomSymmetry(m.atom(c));
        const bool linear = sym == dm_SymClv || sym == dm_SymDlh;
        if ((linear || sym == dm_SymOh) && nb.size() == 2) out.push_back({linBendTerm, {nb[0], c, nb[1]}});
        if (!linear)
            for (size_t i = 0; i < nb.size(); ++i)
                for (size_t j = i + 1; j < nb.size(); ++j) out.push_back({angleTerm, {nb[i], c, nb[j]}});
        if (sym == dm_SymD3h && nb.size() == 3) out.push_back({ooplTerm, {c, nb[0], nb[1], nb[2]}});
    }
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) {
        const int l = b->atom1()->index(), r = b->atom2()->index();
        if (dm_tAtomIsLinear(m.atom(l)) || dm_tAtomIsLinear(m.atom(r))) continue;
        std::vector<int> outerL, outerR;
        for (int x : m.neighbours(l))
            if (x != r) outerL.push_back(x);
        for (int x : m.neighbours(r))
            if (x != l) outerR.push_back(x);
        bool threeRing = false;
        for (int x : outerL)
            for (int y : outerR) threeRing = threeRing || x == y;
        if (threeRing) continue;
        for (int x : outerL)
            for (int y : outerR) out.push_back({dihedralTerm, {x, l, r, y}});
    }
    return out;
}

// Runs the term's search; ref is the reference value (the phase for a dihedral).
short searchTerm(const Model& m, const Term& t, double& ref)
{
    pa_Param* p = m.param();
    const std::vector<int>& a = t.atoms;
    int n = 0;
    ku_VecT<double> c;
    switch (t.kind) {
    case bondTerm:
        return pa_searchBondParams(p, m.atom(a[0]), m.type(a[0]), p, m.atom(a[1]), m.type(a[1]), ref, n, c);
    case angleTerm:
        return pa_searchAngleParams(p, m.atom(a[0]), m.type(a[0]), p, m.atom(a[1]), m.type(a[1]), p, m.atom(a[2]),
                                    m.type(a[2]), ref, n, c);
    case linBendTerm:
        return pa_searchLinBendParams(p, m.atom(a[0]), m.type(a[0]), p, m.atom(a[1]), m.type(a[1]), p,
                                      m.atom(a[2]), m.type(a[2]), ref, n, c);
    case ooplTerm:
        return pa_searchOoplParams(p, m.atom(a[0]), m.type(a[0]), p, m.atom(a[1]), m.type(a[1]), p, m.atom(a[2]),
                                   m.type(a[2]), p, m.atom(a[3]), m.type(a[3]), ref, n, c);
    case dihedralTerm:
        return pa_searchDihedParams(p, m.atom(a[0]), m.type(a[0]), p, m.atom(a[1]), m.type(a[1]), p, m.atom(a[2]),
                                    m.type(a[2]), p, m.atom(a[3]), m.type(a[3]), n, c, ref);
    }
    return 0;
}

std::string describe(const Model& m, const Term& t)
{
    static const char* const kinds[] = {"bond", "angle", "dihedral", "out-of-plane", "linear bend"};
    std::ostringstream s;
    s << kinds[t.kind];
    for (int i : t.atoms) s << ' ' << db_gElemSymbol(m.atom(i)->elem()).c_str() << i + 1;
    return s.str();
}

// Every test reads the shipped file afresh, with the search reports on so that a
// fall-back to the defaults shows as "PADefaultUsed".
class DefaultParameterFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        pa_purgePAHeader();
        ASSERT_FALSE(moleculeTable().empty()) << "no molecules read from " << ZYM_TEST_DATA_DIR << "/drugs.txt";
    }
    void TearDown() override { pa_purgePAHeader(); }

    zt::ScopedSetting report_{"forceField.paramReport", 1};
};

TEST_F(DefaultParameterFile, IsFoundUnderTheDefaultSetting)
{
    const ku_str name = ku_varGetStr(ku_varGet("forceField.filename"));
    EXPECT_STREQ(name.c_str(), "zymff.par");
    EXPECT_FALSE(pa_findParameterFile(name.c_str()).empty());
    EXPECT_STREQ(pa_getForceFieldName().c_str(),
                 "MMFF94-derived (Halgren 1996) with Universal Force Field (Rappe et al. 1992) fall-back, converted");
}

// The shipped file has every section, the hydrogen-bond one empty, so reading it sends
// no notice that parameters will be defaults.
TEST_F(DefaultParameterFile, HasEverySection)
{
    pa_purgePAHeader();
    zt::MessageRecorder messages;
    EXPECT_FALSE(pa_getForceFieldName().empty());
    EXPECT_FALSE(messages.has("PASectionMissing")) << messages.values("PASectionMissing")[0];
    EXPECT_FALSE(messages.has("PAAllDefaults"));
}

TEST_F(DefaultParameterFile, EveryBondedTermFindsARecord)
{
    for (const Entry& e : moleculeTable()) {
        SCOPED_TRACE(e.name);
        Model m(e.smiles);
        zt::MessageRecorder messages;
        for (const Term& t : bondedTerms(m)) {
            messages.clear();
            double ref = 0.0;
            searchTerm(m, t, ref);
            EXPECT_FALSE(messages.has("PADefaultUsed")) << describe(m, t) << " fell back to the defaults";
        }
    }
}

// Compares the indexed best match with the scan of every record for one query of a
// kind, with and without the reversed orientation.
class MatchComparer {
public:
    explicit MatchComparer(pa_Header* h) : h_(h) {}

    void bond(pa_Atom* a, pa_Atom* b)
    {
        pa_canonicalizeBondAtoms(a, b);
        pa_Atom* p1[2] = {a, b};
        pa_Atom* p2[2] = {b, a};
        for (int order = 0; order <= 4; ++order) compare(h_->bonds, pai_MatchBond, 2, p1, p2, order);
        compare(h_->hBonds, pai_MatchHBond, 2, p1, p2, 0);
    }
    void angle(pa_Atom* a, pa_Atom* b, pa_Atom* c)
    {
        pa_canonicalizeAngleAtoms(a, b, c);
        pa_Atom* p1[3] = {a, b, c};
        pa_Atom* p2[3] = {c, b, a};
        compare(h_->angles, pai_MatchAngle, 3, p1, p2, 0);
        compare(h_->linBends, pai_MatchLinBend, 3, p1, p2, 0);
    }
    void dihedral(pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d)
    {
        pa_canonicalizeDihedAtoms(a, b, c, d);
        pa_Atom* p1[4] = {a, b, c, d};
        pa_Atom* p2[4] = {d, c, b, a};
        for (int order = 0; order <= 4; ++order) compare(h_->diheds, pai_MatchDihed, 4, p1, p2, order);
    }
    void oopl(pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d)
    {
        pa_canonicalizeOoplAtoms(a, b, c, d);
        pa_Atom* p1[4] = {a, b, c, d};
        pa_Atom* p2[4] = {a, d, c, b};
        compare(h_->oopls, pai_MatchOopl, 4, p1, p2, 0);
    }
    void vdw(pa_Atom* a) { compare(h_->vdws, pai_MatchVdw, 1, &a, nullptr, 0); }

    int compared() const { return compared_; }
    int found() const { return found_; }

private:
    void compare(const ku_agIndex<pa_IntCrd*>& records, pai_MatchKind kind, int n, pa_Atom* const* p1,
                 pa_Atom* const* p2, int order)
    {
        for (pa_Atom* const* reversed : {p2, static_cast<pa_Atom* const*>(nullptr)}) {
            pa_IntCrd* scanned = pai_bestMatchScan(records, kind, n, p1, reversed, order);
            ASSERT_EQ(pai_bestMatch(records, kind, n, p1, reversed, order), scanned)
                << "kind " << kind << " order " << order << (reversed ? " both orientations" : " one orientation");
            ++compared_;
            found_ += scanned != nullptr;
            if (!reversed) break;
        }
    }

    pa_Header* h_;
    int compared_ = 0;
    int found_ = 0;
};

// The indexed best match gives exactly the record the scan of every record gives:
// for every term of every molecule (in both orientations, with every bond-order
// filter, the non-bonded kinds too) and for atom types of random properties, where
// equal scores and wild types abound.
TEST_F(DefaultParameterFile, TheIndexedBestMatchIsTheScanOfEveryRecord)
{
    MatchComparer compare(pa_fPAHeader());
    for (const Entry& e : moleculeTable()) {
        SCOPED_TRACE(e.name);
        Model m(e.smiles);
        for (const Term& t : bondedTerms(m)) {
            std::vector<pa_Atom*> x;
            for (int i : t.atoms) x.push_back(m.type(i));
            switch (t.kind) {
            case bondTerm: compare.bond(x[0], x[1]); break;
            case angleTerm:
            case linBendTerm: compare.angle(x[0], x[1], x[2]); break;
            case dihedralTerm: compare.dihedral(x[0], x[1], x[2], x[3]); break;
            case ooplTerm: compare.oopl(x[0], x[1], x[2], x[3]); break;
            }
        }
        for (int i = 0; i < m.frag()->nodesSize(); ++i) compare.vdw(m.type(i));
    }
    std::mt19937 random(20261219);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    static const int rings[] = {0, 3, 4, 5, 6, -1};
    pa_Atom types[4];
    for (int round = 0; round < 3000; ++round) {
        for (pa_Atom& t : types) {
            const int p[pa_nAtomProperties] = {pick(0, 18), pick(-1, 20), pick(-1, 10), pick(-1, 3),
                                               pick(0, 3),  rings[pick(0, 5)], rings[pick(0, 5)]};
            for (int i = 0; i < pa_nAtomProperties; ++i) t.props[i] = p[i];
            pa_setAtomDiscStr(&t);
        }
        compare.bond(&types[0], &types[1]);
        compare.angle(&types[0], &types[1], &types[2]);
        compare.dihedral(&types[0], &types[1], &types[2], &types[3]);
        compare.oopl(&types[0], &types[1], &types[2], &types[3]);
        compare.vdw(&types[0]);
        // The same type at several positions.
        compare.angle(&types[0], &types[1], &types[0]);
        compare.dihedral(&types[2], &types[1], &types[1], &types[2]);
    }
    EXPECT_GT(compare.found(), compare.compared() / 2);
}

// Bond classes and their standard experimental lengths (pm).
struct LengthClass {
    const char* name;
    double lo, hi;
    bool (*match)(const pa_Atom* a, const pa_Atom* b, int code);
};

int z(const pa_Atom* t) { return t->props[pa_atomicNumberIdx_g]; }
bool sp3(const pa_Atom* t) { return t->props[pa_hybridizationIdx_g] == dm_HybridTetrahedral + 1; }
bool neutral(const pa_Atom* t) { return t->props[pa_effectiveGroupIdx_g] == dm_gAtomFullPeriodicGroup(z(t)); }
bool linearC(const pa_Atom* t) { return z(t) == 6 && t->props[pa_hybridizationIdx_g] == dm_HybridLinear + 1; }
bool inThreeRing(const pa_Atom* t) { return t->props[pa_smallestRingIdx_g] == 3; }

const LengthClass lengthClasses[] = {
    {"C-C (sp3)", 153.0, 154.0, [](const pa_Atom* a, const pa_Atom* b, int code) {
         return code == 100 && z(a) == 6 && z(b) == 6 && sp3(a) && sp3(b) && !inThreeRing(a) && !inThreeRing(b);
     }},
    // in the ring: epoxide 147, cyclopropane 151; from the ring out: 150 to 151
    {"C-C (three-membered ring)", 147.0, 151.0, [](const pa_Atom* a, const pa_Atom* b, int code) {
         return code == 100 && z(a) == 6 && z(b) == 6 && sp3(a) && sp3(b) && inThreeRing(a) && inThreeRing(b);
     }},
    {"C-C (to a three-membered ring)", 150.0, 151.0, [](const pa_Atom* a, const pa_Atom* b, int code) {
         return code == 100 && z(a) == 6 && z(b) == 6 && sp3(a) && sp3(b) && inThreeRing(a) && !inThreeRing(b);
     }},
    {"C-H", 109.0, 109.0, [](const pa_Atom* a, const pa_Atom* b, int) {
         return z(a) == 6 && z(b) == 1 && !linearC(a);  // the alkyne C-H is 106
     }},
    {"C=C", 133.0, 134.0, [](const pa_Atom* a, const pa_Atom* b, int code) { return code == 200 && z(a) == 6 && z(b) == 6; }},
    {"aromatic C-C", 139.0, 140.0,
     [](const pa_Atom* a, const pa_Atom* b, int code) { return code == 150 && z(a) == 6 && z(b) == 6; }},
    {"C-N (amine)", 147.0, 147.0, [](const pa_Atom* a, const pa_Atom* b, int code) {
         return code == 100 && z(a) == 6 && z(b) == 7 && sp3(a) && sp3(b) && neutral(b);
     }},
    {"C-O (alcohol, ether)", 143.0, 143.0,
     [](const pa_Atom* a, const pa_Atom* b, int code) { return code == 100 && z(a) == 6 && z(b) == 8 && sp3(a) && sp3(b); }},
    {"C=O", 121.0, 123.0, [](const pa_Atom* a, const pa_Atom* b, int code) { return code == 200 && z(a) == 6 && z(b) == 8; }},
    {"C-Cl (alkyl)", 177.0, 178.0, [](const pa_Atom* a, const pa_Atom* b, int) { return z(a) == 6 && z(b) == 17 && sp3(a); }},
    {"N-H", 101.0, 101.0, [](const pa_Atom* a, const pa_Atom* b, int) { return z(a) == 7 && z(b) == 1; }},
    {"O-H", 96.0, 96.0, [](const pa_Atom* a, const pa_Atom* b, int) { return z(a) == 8 && z(b) == 1; }},
};

TEST_F(DefaultParameterFile, CommonBondLengthsAreExperimentalWithin3pm)
{
    std::vector<int> seen(std::size(lengthClasses), 0);
    for (const Entry& e : moleculeTable()) {
        Model m(e.smiles);
        for (db_Bond* b = m.frag()->firstBond(); b; b = m.frag()->nextBond(b)) {
            const Term t{bondTerm, {b->atom1()->index(), b->atom2()->index()}};
            double ref = 0.0;
            searchTerm(m, t, ref);
            for (size_t k = 0; k < std::size(lengthClasses); ++k) {
                const LengthClass& lc = lengthClasses[k];
                const pa_Atom* t1 = m.type(t.atoms[0]);
                const pa_Atom* t2 = m.type(t.atoms[1]);
                if (!lc.match(t1, t2, b->code()) && !lc.match(t2, t1, b->code())) continue;
                ++seen[k];
                EXPECT_GE(ref, lc.lo - 3.0) << lc.name << ": " << e.name << ' ' << describe(m, t);
                EXPECT_LE(ref, lc.hi + 3.0) << lc.name << ": " << e.name << ' ' << describe(m, t);
            }
        }
    }
    for (size_t k = 0; k < std::size(lengthClasses); ++k)
        EXPECT_GT(seen[k], 0) << "no " << lengthClasses[k].name << " bond among the molecules";
}

// A best match keeps the elements of the atoms that decide a term's parameters: both
// atoms of a bond, the centre of an angle, linear bend or out-of-plane term, the two
// central atoms of a dihedral. The matched record is read from "PAVerboseMatch",
// which names its atom types.
TEST_F(DefaultParameterFile, BestMatchesKeepTheDecidingElements)
{
    std::map<std::string, int> elementOfType;
    pa_Header* h = pa_fPAHeader();
    for (int i = pa_slHeaderAtom(h); i <= pa_suHeaderAtom(h); ++i)
        if (pa_Atom* t = pa_iHeaderAtom(h, i)) elementOfType[t->name.c_str()] = z(t);
    for (const Entry& e : moleculeTable()) {
        SCOPED_TRACE(e.name);
        Model m(e.smiles);
        zt::MessageRecorder messages;
        for (const Term& t : bondedTerms(m)) {
            messages.clear();
            double ref = 0.0;
            if (searchTerm(m, t, ref) == 1) continue;
            const std::vector<std::string> values = messages.values("PAVerboseMatch");
            ASSERT_EQ(values.size(), 1u) << describe(m, t);
            std::istringstream words(values[0].substr(values[0].find('=') + 1));
            std::vector<int> matched;
            for (std::string name; words >> name;) matched.push_back(elementOfType.at(name));
            const std::vector<int>& a = t.atoms;
            auto atomZ = [&](int i) { return z(m.type(a[static_cast<size_t>(i)])); };
            std::vector<int> want, got;
            switch (t.kind) {
            case bondTerm:
                want = {atomZ(0), atomZ(1)};
                got = {matched.at(0), matched.at(1)};
                break;
            case angleTerm:
            case linBendTerm:
                want = {atomZ(1)};
                got = {matched.at(1)};
                break;
            case ooplTerm:
                want = {atomZ(0)};
                got = {matched.at(0)};
                break;
            case dihedralTerm:
                want = {atomZ(1), atomZ(2)};
                got = {matched.at(1), matched.at(2)};
                break;
            }
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want) << describe(m, t) << " matched \"" << values[0] << '"';
        }
    }
}

}  // namespace
