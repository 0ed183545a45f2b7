// Hand-run probe of the default force field, the partner of tools/ff_compare.py and
// tools/ff_fit.py: not part of the build. Build it against a configured build tree:
//
//     tools/ff_probe.sh build            (writes build/ff_probe)
//
// Input on standard input, one record per molecule:
//
//     SMILES name
//     N                                  (atom count, 0 for no coordinates)
//     x y z                              (N lines, angstrom, in the atom order of the
//     ...                                 library's SMILES reader with every hydrogen)
//
// Modes (first argument):
//   types   "name N", then one line per atom: index symbol effective-group
//           atomic-number hybridization conjugation smallest-ring next-smallest-ring,
//           then one line per bond: "b i j order" (1 single, 2 double, 3 triple,
//           4 aromatic, as the parameter search sees it)
//   min     minimise each record from its coordinates with the default force field;
//           prints "name E0 E" (kJ/mol, before and after) and the N minimised points
//   sp      single-point energy of each record: "name E"
//   terms   the model's energy by term kind at the given coordinates
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "dmHDirections.h"
#include "dmRingBonds.h"
#include "dmSmilesReader.h"
#include "ep.h"
#include "epBond.h"
#include "epTerm.h"
#include "pa.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

db_Frag* readMolecule(const std::string& smiles)
{
    ku_str text(smiles);
    short pos = 0;
    const auto flags = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);
    return dm_parseSmiles(text, &pos, flags, nullptr, nullptr, nullptr, 0);
}

void printTypes(db_Frag* f)
{
    dm_markFragBondsInCycles(f);
    pa_Param* param = pa_createParam(f);
    for (int i = 0; i < f->nodesSize(); ++i) {
        pa_Atom* t = pa_cAtom(param, db_vNodeAtom(f->node(i)), 0);
        const int* p = t->props;
        std::printf("%d %s %d %d %d %d %d %d\n", i, db_vNodeAtom(f->node(i))->elem()->symbol().c_str(), p[0], p[1], p[2],
                    p[3], p[5], p[6]);
        pa_purgeAtom(t);
    }
    pa_purgeParam(param);
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) {
        const int code = b->code();
        const int order = code == 150 ? 4 : (code == 200 || code == 201) ? 2 : (code == 300 || code == 301) ? 3 : 1;
        std::printf("b %d %d %d\n", b->atom1()->index(), b->atom2()->index(), order);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "types";
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string smiles, name;
        words >> smiles >> name;
        std::string countLine;
        if (!std::getline(std::cin, countLine)) break;
        const int n = std::stoi(countLine);
        std::vector<ku_Point> pts;
        for (int i = 0; i < n; ++i) {
            std::string xyz;
            std::getline(std::cin, xyz);
            std::istringstream s(xyz);
            double x = 0, y = 0, z = 0;
            s >> x >> y >> z;
            ku_Point p;
            p.x = x * 100.0;
            p.y = y * 100.0;
            p.z = z * 100.0;
            pts.push_back(p);
        }
        db_Frag* f = nullptr;
        try {
            f = readMolecule(smiles);
        } catch (...) {
            f = nullptr;
        }
        if (!f) {
            std::printf("%s FAILED read\n", name.c_str());
            continue;
        }
        if (mode == "types") {
            std::printf("%s %d\n", name.c_str(), f->nodesSize());
            printTypes(f);
            du_kFrag(f);
            std::fflush(stdout);
            continue;
        }
        if (n != f->nodesSize()) {
            std::printf("%s FAILED count %d %d\n", name.c_str(), n, f->nodesSize());
            du_kFrag(f);
            continue;
        }
        db_Geom* g = f->ownGeom() ? f->ownGeom() : du_caFragGeom(f, nullptr);
        for (int i = 0; i < n; ++i) *db_f2ConfNodePoint(g, f->node(i)) = pts[static_cast<size_t>(i)];
        ep_Frag* m = ep_cFragForMinimizeMovie(f);
        const double e0 = ep_computeDBGeomMolSinglePointEnergy(m, g) / 1000.0;
        if (mode == "sp") {
            std::printf("%s %.4f\n", name.c_str(), e0);
        } else if (mode == "terms") {
            double bond = 0, angle = 0, torsion = 0, oopl = 0, linBend = 0, vdw = 0, other = 0;
            ep_gFragDBFragEnergies(m, f, bond, angle, torsion, oopl, linBend, vdw, other);
            std::printf("%s %.4f bond %.4f angle %.4f torsion %.4f oopl %.4f linbend %.4f vdw %.4f other %.4f\n",
                        name.c_str(), e0, bond / 1000.0, angle / 1000.0, torsion / 1000.0, oopl / 1000.0,
                        linBend / 1000.0, vdw / 1000.0, other / 1000.0);
        } else {
            double e = 0.0;
            ep_minimizeDBGeom(m, g, 5000, e);
            // the bond furthest from its reference length after minimisation
            ep_Term* bonds = ep_gSubFragKindTerm(m->SubFrag.at(0), ep_BondKind);
            double worst = 0.0;
            std::string which;
            for (int i = bonds->IntCrd.lower; i < bonds->IntCrd.end(); ++i) {
                ep_Bond* b = static_cast<ep_Bond*>(bonds->IntCrd.get(i));
                const double r =
                    db_f2ConfNodePoint(g, b->LeftNode->DBNode)->distance(*db_f2ConfNodePoint(g, b->RightNode->DBNode));
                if (std::fabs(r - 100.0 * b->refValue) > worst) {
                    worst = std::fabs(r - 100.0 * b->refValue);
                    which = std::to_string(b->LeftNode->DBNode->index()) + "-" +
                            std::to_string(b->RightNode->DBNode->index()) + " " + std::to_string(r) + " ref " +
                            std::to_string(100.0 * b->refValue);
                }
            }
            std::printf("%s %.4f %.4f worst-bond %s\n", name.c_str(), e0, e / 1000.0, which.c_str());
            for (int i = 0; i < n; ++i) {
                const ku_Point* p = db_f2ConfNodePoint(g, f->node(i));
                std::printf("%.5f %.5f %.5f\n", p->x / 100.0, p->y / 100.0, p->z / 100.0);
            }
        }
        std::fflush(stdout);
        ep_purgeFrag(m);
        du_kFrag(f);
    }
    return 0;
}
