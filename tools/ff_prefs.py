#!/usr/bin/python3
"""Conformational preferences of the default force field beside MMFF94's (hand-run,
needs python3-rdkit and the probe of tools/ff_probe.sh).

Each case embeds a small molecule, sets one dihedral to each of two start values,
minimises in both force fields and prints the energy of the second minimum less the
first (kJ/mol) and the dihedral each minimum ends at. Ethane's barrier is the rigid
rotation of the staggered minimum to eclipsed (single points).

    /usr/bin/python3 tools/ff_prefs.py [--par FILE]
"""

import argparse
import os
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdMolTransforms
from rdkit.Chem import rdForceFieldHelpers as ffh

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ff_fit  # noqa: E402

RDLogger.DisableLog("rdApp.*")
KCAL = 4.184

# name, SMILES, dihedral atoms (RDKit order with hydrogens last), first and second start
CASES = [
    ("N-methylacetamide cis-trans", "CC(=O)NC", (2, 1, 3, 4), 0.0, 180.0),
    ("N-methylformamide cis-trans", "O=CNC", (0, 1, 2, 3), 0.0, 180.0),
    ("methyl acetate E-Z", "CC(=O)OC", (2, 1, 3, 4), 0.0, 180.0),
    ("methyl formate E-Z", "O=COC", (0, 1, 2, 3), 0.0, 180.0),
    ("acetic acid anti-syn", "CC(=O)O", (2, 1, 3, 7), 0.0, 180.0),
    ("dimethylurea cis-trans", "CNC(=O)NC", (3, 2, 1, 0), 0.0, 180.0),
    ("methyl carbamate cis-trans", "COC(=O)NC", (3, 2, 4, 5), 0.0, 180.0),
    ("butane gauche-anti", "CCCC", (0, 1, 2, 3), 180.0, 65.0),
    ("biphenyl twist", "c1ccccc1-c1ccccc1", (0, 5, 6, 7), 40.0, 40.0),
    ("anisole", "COc1ccccc1", (0, 1, 2, 3), 0.0, 30.0),
    ("acetanilide", "CC(=O)Nc1ccccc1", (2, 1, 3, 4), 0.0, 180.0),
    ("ethyl benzoate E-Z", "CCOC(=O)c1ccccc1", (4, 3, 2, 1), 0.0, 180.0),
]


def start(smi, atoms, angle):
    m = Chem.AddHs(Chem.MolFromSmiles(smi))
    AllChem.EmbedMolecule(m, randomSeed=7)
    rdMolTransforms.SetDihedralDeg(m.GetConformer(), *atoms, angle)
    return m


def mmff(m):
    m = Chem.Mol(m)
    ff = ffh.MMFFGetMoleculeForceField(m, ffh.MMFFGetMoleculeProperties(m))
    ff.Minimize(maxIts=10000)
    return ff.CalcEnergy() * KCAL, m


def pts(m):
    c = m.GetConformer()
    return [tuple(c.GetAtomPosition(i)) for i in range(m.GetNumAtoms())]


def ours(records, par):
    lines = ff_fit.probe("min", records, par)
    out, k = [], 0
    for smi, name, p in records:
        e = float(lines[k].split()[2])
        xyz = [tuple(float(v) for v in lines[k + 1 + i].split()) for i in range(len(p))]
        out.append((e, xyz))
        k += 1 + len(p)
    return out


def dihedral(m, xyz, atoms):
    m = Chem.Mol(m)
    c = m.GetConformer()
    for i, p in enumerate(xyz):
        c.SetAtomPosition(i, p)
    return rdMolTransforms.GetDihedralDeg(c, *atoms)


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("--par", default=None)
    args = ap.parse_args(argv)
    records, meta = [], []
    for name, smi, atoms, a1, a2 in CASES:
        for a in (a1, a2):
            m = start(smi, atoms, a)
            records.append((smi, name, pts(m)))
            meta.append((name, smi, atoms, m))
    res = ours(records, args.par)
    for k in range(0, len(records), 2):
        name, smi, atoms, m1 = meta[k]
        m2 = meta[k + 1][3]
        (e1, x1), (e2, x2) = res[k], res[k + 1]
        r1, n1 = mmff(m1)
        r2, n2 = mmff(m2)
        print("%-28s ours dE %7.2f (%6.1f -> %6.1f)   MMFF94 dE %7.2f (%6.1f -> %6.1f)" % (
            name, e2 - e1, dihedral(m1, x1, atoms), dihedral(m2, x2, atoms), r2 - r1,
            rdMolTransforms.GetDihedralDeg(n1.GetConformer(), *atoms),
            rdMolTransforms.GetDihedralDeg(n2.GetConformer(), *atoms)))
    # ethane: rigid rotation of the staggered minimum
    m = start("CC", (2, 0, 1, 5), 60.0)
    (e, x), = ours([("CC", "ethane", pts(m))], args.par)
    m2 = Chem.Mol(m)
    c = m2.GetConformer()
    for i, p in enumerate(x):
        c.SetAtomPosition(i, p)
    rdMolTransforms.SetDihedralDeg(c, 2, 0, 1, 5, rdMolTransforms.GetDihedralDeg(c, 2, 0, 1, 5) + 60.0)
    sp = ff_fit.probe("sp", [("CC", "ethane", pts(m2))], args.par)
    print("%-28s ours %7.2f" % ("ethane barrier (rigid)", float(sp[0].split()[1]) - e))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
