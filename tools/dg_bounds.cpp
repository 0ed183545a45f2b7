// Hand-run tool: prints the smoothed 3D distance-geometry bounds of every molecule of
// a SMILES file, for tools/dg_bounds_check.py to compare with reference conformers.
// Not part of the build; compile it against a built library (see the script).
//
//     dg_bounds < molecules.smi
//
// Output per molecule, every index an atom index of the fragment (the SMILES order,
// then the added hydrogens):
//     MOL <name>
//     ATOM <index> <element> <charge> <first neighbour or -1>
//     BOND <index1> <index2> <bond-order code>
//     PAIR <index1> <index2> <lower A> <upper A>     (every pair of nodes)
//     END
// A molecule that cannot be read or bounded prints "FAIL <name> <reason>".
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dmSmilesReader.h"
#include "geDriver.h"
#include "geDisgeom.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

void dump(const std::string& smiles, const std::string& name)
{
    ku_str text(smiles);
    short pos = 0;
    int count = 0;
    db_Frag* f = dm_parseSmiles(text, &pos, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch), nullptr,
                                nullptr, &count, 1);
    if (!f) {
        std::printf("FAIL %s unreadable\n", name.c_str());
        return;
    }
    try {
        db_ScopedUBit all, nodes;
        f->setNodeBits(all.get(), true);
        ge_Disgeom* dg = ge_buildDisgeom(f, all.get(), 0, 30.0, 30.0, 3, nodes.get());
        if (!dg) {
            std::printf("FAIL %s no problem\n", name.c_str());
            du_kFrag(f);
            return;
        }
        std::printf("MOL %s\n", name.c_str());
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
            db_Bond* b = a->firstBond();
            db_Atom* other = b ? db_oOtherAtomBond(b, a) : nullptr;
            std::printf("ATOM %d %s %d %d\n", a->index(), a->elem()->symbol().c_str(), static_cast<int>(a->charge()),
                        other ? other->index() : -1);
        }
        for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b))
            std::printf("BOND %d %d %d\n", b->atom1()->index(), b->atom2()->index(), static_cast<int>(b->code()));
        const int n = ge_sDisgeomDGNode(dg);
        std::vector<int> atomOf(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            atomOf[static_cast<size_t>(i)] = db_vNodeAtom(ge_iDisgeomDGNode(dg, i)->DBNode)->index();
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                std::printf("PAIR %d %d %.4f %.4f\n", atomOf[static_cast<size_t>(i)], atomOf[static_cast<size_t>(j)],
                            ge_gDisgeomDistMat(dg, j, i), ge_gDisgeomDistMat(dg, i, j));
        std::printf("END\n");
        ge_purgeDisgeom(dg);
    } catch (const PROTECTEXCEPTION& e) {
        std::printf("FAIL %s error %s\n", name.c_str(), e.what());
    }
    du_kFrag(f);
}

}  // namespace

int main()
{
    ku_msgSetSink(nullptr, nullptr);
    std::string line;
    while (std::getline(std::cin, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const size_t blank = line.find_first_of(" \t", start);
        const std::string smiles = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        std::string name = blank == std::string::npos ? smiles : line.substr(line.find_first_not_of(" \t", blank));
        dump(smiles, name);
    }
    return 0;
}
