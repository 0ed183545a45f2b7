#!/usr/bin/python3
"""Peer figures for the conformer size series, run by hand (never by the build or CI).

The same molecules as size_bench.cpp and confanal_bench.cpp, embedded with ETKDGv3 and
minimised with MMFF94 on one thread, so the two libraries can be read side by side:

    /usr/bin/python3 bench/rdkit_size_series.py [--quick] [--limit SECONDS]

Prints one line a case: name, heavy atoms, conformers asked, conformers embedded, wall
and CPU time in seconds (compare the CPU time with the benchmarks' CPU column on a busy
machine), and the alkane cost exponent (slope of log CPU time against log carbons).
A case that would start after the time limit is skipped.
"""
import argparse
import math
import time

from rdkit import Chem
from rdkit.Chem import AllChem


def alkane(carbons):
    return "C" * carbons


def alanine_peptide(residues):
    return "N[C@@H](C)C(=O)" * residues + "O"


def ring_ladder(rings):
    def label(k):
        return str(k) if k < 10 else "%" + str(k)
    s = "C" + label(1) + "C"
    for k in range(2, rings + 1):
        s += "C" + label(k) + "C"
    s += "CC"
    for k in range(rings, 1, -1):
        s += "C" + label(k) + "C"
    return s + "C" + label(1)


DRUGS = [
    ("cyclohexanol", "OC1CCCCC1"),
    ("decane", "CCCCCCCCCC"),
    ("menthol", "CC(C)C1CCC(C)CC1O"),
    ("ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"),
    ("diazepam", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc21"),
    ("oseltamivir", "CCOC(=O)C1=CC(OC(CC)CC)C(NC(C)=O)C(N)C1"),
    ("imatinib", "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1"),
    ("atorvastatin", "CC(C)c1c(C(=O)Nc2ccccc2)c(-c2ccccc2)c(-c2ccc(F)cc2)n1CCC(O)CC(O)CC(=O)O"),
]


def run(smiles, wanted):
    mol = Chem.AddHs(Chem.MolFromSmiles(smiles))
    params = AllChem.ETKDGv3()
    params.randomSeed = 42
    params.numThreads = 1
    start, cpu = time.perf_counter(), time.process_time()
    ids = AllChem.EmbedMultipleConfs(mol, numConfs=wanted, params=params)
    if len(ids):
        AllChem.MMFFOptimizeMoleculeConfs(mol, numThreads=1, maxIters=2000)
    return len(ids), time.perf_counter() - start, time.process_time() - cpu, mol.GetNumHeavyAtoms()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--quick", action="store_true", help="drug-like molecules and small sizes only")
    ap.add_argument("--limit", type=float, default=3600.0, help="seconds after which no case starts")
    args = ap.parse_args()
    began = time.perf_counter()
    cases = [(name, smi, w) for w in (10, 50) for name, smi in DRUGS]
    sizes = [40, 60, 80, 120] if args.quick else [40, 60, 80, 120, 160, 200, 240, 300]
    cases += [("C%d" % c, alkane(c), 10) for c in sizes]
    if not args.quick:
        cases += [("C195", alkane(195), 3), ("C200", alkane(200), 3)]
        cases += [("Ala%d" % r, alanine_peptide(r), 10) for r in (8, 12, 16, 24, 32, 40, 60)]
        cases += [("Ala80", alanine_peptide(80), 3)]
        cases += [("ladder%d" % r, ring_ladder(r), 3) for r in (10, 25, 50)]
    alkane_times = []
    print("case heavy asked embedded wall_s cpu_s")
    for name, smi, wanted in cases:
        if time.perf_counter() - began > args.limit:
            print(name, "skipped: time limit")
            continue
        got, seconds, cpu, heavy = run(smi, wanted)
        print(name, heavy, wanted, got, "%.2f" % seconds, "%.2f" % cpu, flush=True)
        if name.startswith("C") and name[1:].isdigit() and wanted == 10:
            alkane_times.append((heavy, cpu))
    if len(alkane_times) >= 2:
        xs = [math.log(h) for h, _ in alkane_times]
        ys = [math.log(t) for _, t in alkane_times]
        mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
        slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sum((x - mx) ** 2 for x in xs)
        print("alkane cost exponent %.2f" % slope)


if __name__ == "__main__":
    main()
