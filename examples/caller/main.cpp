// A caller that links the installed library and generates conformers: reads a
// SMILES with its hydrogens, runs the conformational analysis, removes the
// topologically symmetric duplicates and prints the kept conformers in energy order.
//
//     zym_caller ["SMILES" [COUNT]]      (default: butan-1-ol, 5 conformers)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "zymmodel.h"

int main(int argc, char** argv)
{
    const std::string smiles = argc > 1 ? argv[1] : "CCCCO";
    const int wanted = argc > 2 ? std::atoi(argv[2]) : 5;
    if (wanted < 1) {
        std::fprintf(stderr, "the count of conformers must be positive\n");
        return 2;
    }
    db_Frag* frag = nullptr;
    try {
        // 1. Read the SMILES, adding every hydrogen as an atom (null: refused, with
        //    the reader's message in the kernel's message log).
        ku_str text(smiles);
        short pos = 0;
        int atomsRead = 0;
        frag = dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &atomsRead, 1);
        if (!frag) {
            std::fprintf(stderr, "%s: not read\n", smiles.c_str());
            return 1;
        }
        // 2. The request: energy window (0: the default 83680 J/mol) and count.
        ep_ConfAnal* request = ep_buildConfAnal(0.0, wanted);
        // 3. The analysis adds the conformers to the fragment as 3D geometries.
        int count = wanted;
        try {
            ep_confAnalysis(request, count, frag, short(0));
        } catch (...) {
            ep_purgeConfAnal(request);
            throw;
        }
        ep_purgeConfAnal(request);
        // 4. Remove conformers that are copies of another under a topological symmetry.
        int removed = 0;
        dm_removeDuplicateOfTopologicalSymmetry(frag, removed);
        // 5. The kept geometries in energy order: energies in J/mol, coordinates in
        //    picometres.
        std::vector<db_Geom*> geoms;
        for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) geoms.push_back(g);
        std::stable_sort(geoms.begin(), geoms.end(),
                         [](const db_Geom* a, const db_Geom* b) { return a->absEnergy() < b->absEnergy(); });
        std::printf("%s: %d atoms, %zu conformers (%d symmetric copies removed)\n", smiles.c_str(),
                    du_sFragAtom(frag), geoms.size(), removed);
        for (std::size_t k = 0; k < geoms.size(); ++k) {
            const db_Atom* first = frag->firstAtom();
            const ku_Point* p = db_f2ConfNodePoint(geoms[k], first);
            std::printf("  conformer %zu: %.2f kJ/mol; first atom %s at (%.3f, %.3f, %.3f) angstrom\n", k + 1,
                        geoms[k]->absEnergy() / 1000.0, first->elem()->symbol().c_str(), p->x / 100.0, p->y / 100.0,
                        p->z / 100.0);
        }
        du_kFrag(frag);
        return geoms.empty() ? 1 : 0;
    } catch (const PROTECTEXCEPTION& e) {
        std::fprintf(stderr, "%s: %s\n", smiles.c_str(), e.what());
        if (frag) du_kFrag(frag);
        return 1;
    }
}
