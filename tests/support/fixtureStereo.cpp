// Fixture builder for stereochemistry (see fixtureStereo.h).
#include "fixtureStereo.h"

#include <cmath>
#include <vector>

#include "dmSmilesReader.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace zt {

namespace {

constexpr double kPi = 3.14159265358979323846;
// About 109.47 degrees, the angle between two bonds of a regular tetrahedron.
const double kTetra = std::acos(-1.0 / 3.0);

// Corners of a regular tetrahedron around the origin, then spare directions.
ku_Point corner(int k)
{
    // The first four directions suit a root with up to four neighbours; a fifth and sixth go along
    // +x and -x. The index wraps, so a seventh would land on the first.
    static const ku_Point dirs[6] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1.7, 0, 0}, {-1.7, 0, 0}};
    ku_Point d = dirs[k % 6];
    return d / d.length();
}

}  // namespace

void walkGeometry(db_Frag* frag, db_Conf* conf, db_Atom* root)
{
    const double length = 150.0;
    // Index of the atom each atom was reached from: -2 means not reached yet, -1 marks the root.
    // It doubles as the visited mark, which keeps ring closures from placing an atom twice.
    std::vector<int> parent(static_cast<size_t>(frag->nodesSize()), -2);
    std::vector<db_Atom*> queue;
    parent[static_cast<size_t>(root->index())] = -1;
    *db_f2ConfNodePoint(conf, root) = ku_Point(0, 0, 0);
    queue.push_back(root);
    for (size_t head = 0; head < queue.size(); ++head) {
        db_Atom* p = queue[head];
        ku_Point pp = *db_f2ConfNodePoint(conf, p);
        int gIndex = parent[static_cast<size_t>(p->index())];
        int k = 0;
        for (db_Bond* b = p->firstBond(); b; b = p->nextBond(b)) {
            db_Atom* c = db_oOtherAtomBond(b, p);
            if (parent[static_cast<size_t>(c->index())] != -2) continue;
            parent[static_cast<size_t>(c->index())] = p->index();
            ku_Point& pc = *db_f2ConfNodePoint(conf, c);
            if (gIndex < 0) {
                pc = pp + corner(k) * length;
            } else {
                db_Node* g = frag->node(gIndex);
                ku_Point pg = *db_f2ConfNodePoint(conf, g);
                int ggIndex = parent[static_cast<size_t>(gIndex)];
                // A child of the root has no great-grandparent to measure the dihedral from, so an
                // arbitrary point off pg stands in.
                ku_Point ref = ggIndex >= 0 ? *db_f2ConfNodePoint(conf, frag->node(ggIndex)) : pg + ku_Point(13, 100, 37);
                // With ref, pg and pp on one line the dihedral has no defined plane, so another
                // reference is taken.
                if ((pg - ref).cross(pp - pg).length() < 1e-6) ref = pg + ku_Point(100, -31, 7);
                // Dihedrals 180, 300 and 60 degrees for k = 0, 1, 2; a fourth child would repeat
                // the first.
                pc = placeInternal(ref, pg, pp, length, kTetra, kPi + k * 2.0 * kPi / 3.0);
            }
            ++k;
            queue.push_back(c);
        }
    }
}

void placeTetrahedron(db_Conf* conf, db_Atom* centre, db_Atom* away, db_Atom* a, db_Atom* b, db_Atom* c, double length)
{
    ku_Point o = *db_f2ConfNodePoint(conf, centre);
    *db_f2ConfNodePoint(conf, away) = o + ku_Point(0, 0, -length);
    // r² + h² = (8/9 + 1/9) length², so each upper atom is exactly length away: for 150, r is
    // about 141.4 and h is 50.
    const double r = std::sqrt(8.0 / 9.0) * length, h = length / 3.0;
    db_Atom* upper[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        double angle = kPi / 2 - k * 2.0 * kPi / 3.0;  // 90, -30, -150 degrees: clockwise from +z
        *db_f2ConfNodePoint(conf, upper[k]) = o + ku_Point(r * std::cos(angle), r * std::sin(angle), h);
    }
}

FragPtr smilesWithGeometry(const std::string& smiles)
{
    ku_str text(smiles.c_str());
    short pos = 0;
    FragPtr f(dm_parseSmiles(text, &pos, dm_AddHAll | dm_StereoNoBitch, nullptr, nullptr, nullptr, 1));
    if (!f) ku_errFail("zt::smilesWithGeometry: the reader refused the text");
    db_Geom* geom = du_caFragGeom(f.get(), nullptr);
    walkGeometry(f.get(), geom, f.atom(0));
    return f;
}

void mirrorZ(db_Conf* conf)
{
    // Negating one coordinate turns every tetrahedral centre into its mirror image while distances
    // stay the same.
    for (int i = 0, n = conf->pointsSize(); i < n; ++i) conf->point(i)->z = -conf->point(i)->z;
}

FragPtr halogenChain(int n)
{
    if (n < 2) ku_errFail("zt::halogenChain: at least two carbons");
    static const char* const halogens[3] = {"F", "Cl", "Br"};
    FragSpec s;
    for (int i = 0; i < n; ++i) s.atom("C");
    for (int i = 1; i < n; ++i) s.bond(i - 1, i);
    // Index the next added atom will get, so it must advance once per atom. For n = 3: F 3, H 4
    // and 5 on carbon 0; Cl 6, H 7 on carbon 1; Br 8, H 9 and 10 on carbon 2.
    int next = n;
    for (int i = 0; i < n; ++i) {
        s.atom(halogens[i % 3]).bond(i, next++);
        s.atom("H").bond(i, next++);
        if (i == 0 || i == n - 1) s.atom("H").bond(i, next++);
    }
    FragPtr f = s.build();
    db_Geom* geom = du_caFragGeom(f.get(), nullptr);
    walkGeometry(f.get(), geom, f.atom(0));
    return f;
}

}  // namespace zt
