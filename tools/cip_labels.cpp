// Hand-run helper of tools/cip_compare.py, not part of the build: reads one SMILES
// per line from standard input, adds the hydrogens, makes one conformer with the
// conformational analysis and writes it as an SD record (aromatic bonds as type 4)
// whose data field "zym_cip" lists the R/S/r/s labels found from its coordinates by
// dm_setGeomChirality, as "atom:label" with atoms counted from 0. A line the library
// refuses is written as an empty record with the message in the data field "error".
// With --coordinates, each line is a SMILES whose hydrogens are all written as
// atoms, a tab, then x y z of every atom in angstrom: the labels are found from
// those coordinates instead of a conformer of the library's own.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "dmChirality.h"
#include "dmSmilesReader.h"
#include "epConfAnal.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"

namespace {

int sdBondType(int code)
{
    if (code == 150) return 4;
    if (code == 200 || code == 201) return 2;
    if (code == 300 || code == 301) return 3;
    return 1;
}

void write(db_Frag* f, db_Geom* g, const std::string& title)
{
    std::printf("%s\n  zymmodel          3D\n\n%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", title.c_str(), f->nodesSize(),
                f->edgesSize());
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        const ku_Point* p = db_f2ConfNodePoint(g, a);
        std::printf("%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", p->x / 100.0, p->y / 100.0,
                    p->z / 100.0, a->elem()->symbol().c_str());
    }
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b))
        std::printf("%3d%3d%3d  0\n", b->atom1()->index() + 1, b->atom2()->index() + 1, sdBondType(b->code()));
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (a->charge() != 0) std::printf("M  CHG  1 %3d %3d\n", a->index() + 1, static_cast<int>(a->charge()));
    std::printf("M  END\n> <zym_cip>\n");
    static const char* const codes = " RSrs";
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        int c = du_gAtomCIPChirality(a, g);
        if (c > 0 && c < 5) std::printf("%d:%c ", a->index(), codes[c]);
    }
    std::printf("\n\n$$$$\n");
}

void failed(const std::string& title, const std::string& why)
{
    std::printf("%s\n  zymmodel\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n> <error>\n%s\n\n$$$$\n",
                title.c_str(), why.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    ku_msgSetSink(nullptr, nullptr);
    bool given = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--non-carbon") ku_varSetBoolean(ku_varGet("chiralityOnNonCarbon"), true);
        if (std::string(argv[i]) == "--coordinates") given = true;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.empty()) continue;
        const std::string smiles = line.substr(0, line.find('\t'));
        try {
            ku_str text(smiles.c_str());
            short pos = 0;
            const unsigned char flags = given ? static_cast<unsigned char>(dm_StereoNoBitch)
                                              : static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);
            db_Frag* f = dm_parseSmiles(text, &pos, flags, nullptr, nullptr, nullptr, 1);
            if (!f) {
                failed(smiles, "not read");
                continue;
            }
            db_Geom* g = nullptr;
            if (given) {
                g = du_caFragGeom(f, nullptr);
                std::istringstream in(line.substr(smiles.size()));
                for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
                    double x = 0, y = 0, z = 0;
                    in >> x >> y >> z;
                    *db_f2ConfNodePoint(g, a) = ku_Point(x * 100.0, y * 100.0, z * 100.0);
                }
                if (!in) g = nullptr;
            } else {
                ep_ConfAnal* request = ep_buildConfAnal(0.0, 1);
                int count = 1;
                ep_confAnalysis(request, count, f, short(0));
                ep_purgeConfAnal(request);
                g = f->firstGeom();
            }
            if (!g) {
                failed(smiles, given ? "coordinates do not match the atoms" : "no conformer");
            } else {
                dm_clearConfChirality(g);
                dm_setGeomChirality(g);
                write(f, g, smiles);
            }
            du_kFrag(f);
        } catch (const PROTECTEXCEPTION& e) {
            failed(smiles, e.what());
        }
        std::fflush(stdout);
    }
    return 0;
}
