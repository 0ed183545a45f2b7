#!/usr/bin/python3
"""Compares the conformers of the default force field with MMFF94 (hand-run, needs
python3-rdkit; never part of the build or of CI).

For every molecule of the SMILES files the library's conformer program writes N
conformers (each one minimised in the default force field); each is then relaxed in
MMFF94 from its own coordinates, and the script reports:

  - heavy-atom RMSD between our minimum and the MMFF94 minimum reached from it (A),
    median and 90th percentile over all conformers;
  - bond-length RMS (pm) and angle RMS (deg) between the two minima, all atoms;
  - the group angles O=S=O, sulfone and sulfoxide C-S-C, oxime C=N-O, azo C-N=N,
    P-O-P and C-Si-C: our mean, MMFF94's mean;
  - Spearman rank correlation of our energies with MMFF94 single points of the same
    coordinates, per molecule with at least four conformers (median);
  - acyclic secondary amides, ureas and carbamates written cis, esters written E.

    /usr/bin/python3 tools/ff_compare.py [-n 10] [--bin build/examples/zym_conformers]
                                         [FILE.smi ...]

Default files: tests/data/drugs.txt and tools/ff_groups.smi.
"""

import argparse
import math
import os
import statistics
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdMolAlign, rdMolTransforms
from rdkit.Chem import rdForceFieldHelpers as ffh

RDLogger.DisableLog("rdApp.*")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

GROUP_ANGLES = [
    ("O=S=O", "[OX1]=[SX4](=[OX1])"),
    ("sulfone C-S-C", "[#6][SX4](=O)(=O)[#6]"),
    ("sulfoxide C-S-C", "[#6][SX3](=O)[#6]"),
    ("oxime C=N-O", "[#6]=[NX2][OX2]"),
    ("azo C-N=N", "[#6][NX2]=[NX2]"),
    ("P-O-P", "P[OX2]P"),
    ("C-Si-C", "[#6][Si][#6]"),
]
# Atom positions of the measured angle within each pattern.
ANGLE_POSITIONS = {
    "O=S=O": (0, 1, 2), "sulfone C-S-C": (0, 1, 4), "sulfoxide C-S-C": (0, 1, 3),
    "oxime C=N-O": (0, 1, 2), "azo C-N=N": (0, 1, 2), "P-O-P": (0, 1, 2), "C-Si-C": (0, 1, 2),
}
# O=C-N-C of an acyclic secondary amide, urea or carbamate: cis when |phi| > 90.
AMIDE = Chem.MolFromSmarts("O=[CX3]-!@[NX3;H1]-[#6]")
# O=C-O-C of an acyclic ester: E when |phi| > 90.
ESTER = Chem.MolFromSmarts("O=[CX3;!$(C[OX2H])]-!@[OX2]-[#6]")


def read_smiles_files(paths):
    out = []
    for path in paths:
        with open(path) as f:
            for line in f:
                words = line.split()
                if not words or words[0].startswith("#"):
                    continue
                # drugs.txt has "name SMILES", the .smi files "SMILES name"
                if path.endswith(".txt"):
                    name, smi = words[0], words[1]
                else:
                    smi, name = words[0], words[1] if len(words) > 1 else "mol%d" % len(out)
                out.append((smi, name))
    return out


def settings_env(tmp, par):
    """The environment that makes the library read the parameter file par."""
    env = dict(os.environ)
    if par:
        path = os.path.join(tmp, "zym.settings")
        with open(path, "w") as f:
            f.write("forceField.filename = %s\n" % os.path.abspath(par))
        env["ZYM_SETTINGS_FILE"] = path
    return env


def run_ours(binary, mols, n, par=None):
    with tempfile.TemporaryDirectory() as tmp:
        smi = os.path.join(tmp, "in.smi")
        sdf = os.path.join(tmp, "out.sdf")
        with open(smi, "w") as f:
            for s, name in mols:
                f.write("%s %s\n" % (s, name))
        subprocess.run([binary, "-n", str(n), "-o", sdf, smi], check=True,
                       stderr=subprocess.DEVNULL, env=settings_env(tmp, par))
        confs = {}
        for m in Chem.SDMolSupplier(sdf, removeHs=False):
            if m is None:
                continue
            confs.setdefault(m.GetProp("_Name"), []).append(m)
        return confs


def heavy_rmsd(a, b):
    heavy = [at.GetIdx() for at in a.GetAtoms() if at.GetAtomicNum() > 1]
    return rdMolAlign.AlignMol(Chem.Mol(a), b, atomMap=[(i, i) for i in heavy])


def bond_devs(a, b):
    ca, cb = a.GetConformer(), b.GetConformer()
    for bond in a.GetBonds():
        i, j = bond.GetBeginAtomIdx(), bond.GetEndAtomIdx()
        yield 100.0 * (rdMolTransforms.GetBondLength(ca, i, j) - rdMolTransforms.GetBondLength(cb, i, j))


def angle_devs(a, b):
    ca, cb = a.GetConformer(), b.GetConformer()
    for centre in a.GetAtoms():
        nb = [x.GetIdx() for x in centre.GetNeighbors()]
        j = centre.GetIdx()
        for p in range(len(nb)):
            for q in range(p + 1, len(nb)):
                i, k = nb[p], nb[q]
                yield (rdMolTransforms.GetAngleDeg(ca, i, j, k) - rdMolTransforms.GetAngleDeg(cb, i, j, k))


def spearman(x, y):
    def ranks(v):
        order = sorted(range(len(v)), key=lambda i: v[i])
        r = [0.0] * len(v)
        i = 0
        while i < len(order):
            j = i
            while j + 1 < len(order) and v[order[j + 1]] == v[order[i]]:
                j += 1
            for k in range(i, j + 1):
                r[order[k]] = (i + j) / 2.0
            i = j + 1
        return r
    rx, ry = ranks(x), ranks(y)
    mx, my = statistics.mean(rx), statistics.mean(ry)
    sxy = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    sxx = sum((a - mx) ** 2 for a in rx)
    syy = sum((b - my) ** 2 for b in ry)
    return sxy / math.sqrt(sxx * syy) if sxx > 0 and syy > 0 else float("nan")


def percentile(v, p):
    v = sorted(v)
    return v[min(len(v) - 1, int(p * len(v)))] if v else float("nan")


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("-n", type=int, default=10)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "examples", "zym_conformers"))
    ap.add_argument("-v", "--verbose", action="store_true", help="one line per molecule")
    ap.add_argument("--par", help="parameter file (default: the library's default)")
    ap.add_argument("files", nargs="*")
    args = ap.parse_args(argv)
    files = args.files or [os.path.join(ROOT, "tests", "data", "drugs.txt"),
                           os.path.join(ROOT, "tools", "ff_groups.smi")]
    mols = read_smiles_files(files)
    confs = run_ours(args.bin, mols, args.n, args.par)

    rmsds, bonds, angles, rhos = [], [], [], []
    groups = {g: ([], []) for g, _ in GROUP_ANGLES}
    patterns = [(g, Chem.MolFromSmarts(s)) for g, s in GROUP_ANGLES]
    cis, amides, e_esters, esters = 0, 0, 0, 0
    skipped = []
    for smi, name in mols:
        ours = confs.get(name, [])
        if not ours:
            skipped.append(name)
            continue
        props = ffh.MMFFGetMoleculeProperties(Chem.Mol(ours[0]))
        if props is None:
            skipped.append(name)
            continue
        e_ours, e_mmff = [], []
        first = len(rmsds)
        for m in ours:
            ref = Chem.Mol(m)
            ff = ffh.MMFFGetMoleculeForceField(ref, ffh.MMFFGetMoleculeProperties(ref))
            e_ours.append(float(m.GetProp("energy")))
            e_mmff.append(ff.CalcEnergy())
            ff.Minimize(maxIts=5000)
            rmsds.append(heavy_rmsd(m, ref))
            bonds.extend(bond_devs(m, ref))
            angles.extend(angle_devs(m, ref))
            cm, cr = m.GetConformer(), ref.GetConformer()
            for g, pat in patterns:
                i, j, k = ANGLE_POSITIONS[g]
                for match in m.GetSubstructMatches(pat):
                    groups[g][0].append(rdMolTransforms.GetAngleDeg(cm, match[i], match[j], match[k]))
                    groups[g][1].append(rdMolTransforms.GetAngleDeg(cr, match[i], match[j], match[k]))
            for match in m.GetSubstructMatches(AMIDE):
                amides += 1
                if abs(rdMolTransforms.GetDihedralDeg(cm, *match)) > 90.0:
                    cis += 1
            for match in m.GetSubstructMatches(ESTER):
                esters += 1
                if abs(rdMolTransforms.GetDihedralDeg(cm, *match)) > 90.0:
                    e_esters += 1
        if len(ours) >= 4:
            rhos.append(spearman(e_ours, e_mmff))
        if args.verbose:
            print("%-28s conformers %2d  RMSD median %.3f max %.3f  rho %s" % (
                name, len(ours), statistics.median(rmsds[first:]), max(rmsds[first:]),
                "%.2f" % rhos[-1] if len(ours) >= 4 else "-"))

    def rms(v):
        return math.sqrt(sum(x * x for x in v) / len(v)) if v else float("nan")

    print("molecules %d, conformers %d, skipped %s" % (len(mols) - len(skipped), len(rmsds),
                                                       " ".join(skipped) or "none"))
    print("heavy-atom RMSD to the MMFF94 minimum: median %.3f A, 90%% %.3f A" %
          (statistics.median(rmsds), percentile(rmsds, 0.9)))
    print("bond RMS %.2f pm, angle RMS %.2f deg" % (rms(bonds), rms(angles)))
    for g, _ in GROUP_ANGLES:
        o, r = groups[g]
        if o:
            print("  %-16s ours %6.1f  MMFF94 %6.1f  (n %d)" % (g, statistics.mean(o), statistics.mean(r), len(o)))
    rhos = [r for r in rhos if r == r]
    if rhos:
        print("energy rank correlation with MMFF94 single points: median %.2f over %d molecules" %
              (statistics.median(rhos), len(rhos)))
    print("acyclic secondary amides/ureas/carbamates cis: %d of %d; esters E: %d of %d" %
          (cis, amides, e_esters, esters))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
