#!/usr/bin/python3
"""Hand-run check of the distance-geometry bounds against relaxed reference conformers.

Prints the share of bonded (1-2) and angle (1-3) atom pairs of reference conformers
that lie outside our smoothed 3D bounds by more than a tolerance (0.1 A), and the
kinds of pairs that miss most often. The reference conformers are made by RDKit
(ETKDGv3 embedding, MMFF94 minimisation), used here as an outside calculator only.

    /usr/bin/python3 tools/dg_bounds_check.py [--build build] [--confs 3] FILE.smi ...

Each line of a file holds a SMILES string and a name (or a name and a SMILES string,
as in tests/data/drugs.txt: the field that RDKit reads is taken). The bounds come from
tools/dg_bounds.cpp, compiled here against the built library.
"""
import argparse
import collections
import os
import subprocess
import sys

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem

RDLogger.DisableLog("rdApp.*")

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def build_tool(build):
    exe = os.path.join(build, "dg_bounds_tool")
    src = os.path.join(HERE, "dg_bounds.cpp")
    lib = os.path.join(build, "libzymmodel.so")
    if not os.path.exists(exe) or os.path.getmtime(exe) < max(os.path.getmtime(src), os.path.getmtime(lib)):
        subprocess.check_call(["g++", "-std=c++17", "-O1", "-I" + os.path.join(ROOT, "include"),
                               "-I" + os.path.join(ROOT, "platform", "include"), src, "-L" + build,
                               "-lzymmodel", "-Wl,-rpath," + os.path.abspath(build), "-o", exe])
    return exe


def read_molecules(files):
    out = []
    for name in files:
        for line in open(name):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split()
            for k, f in enumerate(fields[:2]):
                m = Chem.MolFromSmiles(f)
                if m is not None and m.GetNumAtoms() > 0:
                    other = fields[1 - k] if len(fields) > 1 else f
                    out.append((f, other))
                    break
    return out


def parse_tool(text):
    mols, cur = {}, None
    for line in text.splitlines():
        f = line.split()
        if not f:
            continue
        if f[0] == "MOL":
            cur = {"atoms": [], "bonds": [], "pairs": []}
            mols[f[1]] = cur
        elif f[0] == "ATOM":
            cur["atoms"].append((int(f[1]), f[2], int(f[3]), int(f[4])))
        elif f[0] == "BOND":
            cur["bonds"].append((int(f[1]), int(f[2]), int(f[3])))
        elif f[0] == "PAIR":
            cur["pairs"].append((int(f[1]), int(f[2]), float(f[3]), float(f[4])))
    return mols


def atom_map(ours, mh):
    """Our atom index -> RDKit atom index, or None when the two do not match."""
    heavy = [a for a in ours["atoms"] if a[1] != "H"]
    nheavy = sum(1 for a in mh.GetAtoms() if a.GetAtomicNum() > 1)
    if len(heavy) != nheavy or len(ours["atoms"]) != mh.GetNumAtoms():
        return None
    m = {}
    # Heavy atoms in SMILES order on both sides (our reader may place a bracket
    # atom's hydrogen right after it; RDKit adds every hydrogen at the end).
    for k, a in enumerate(heavy):
        if mh.GetAtomWithIdx(k).GetSymbol() != a[1]:
            return None
        m[a[0]] = k
    used = set()
    for a in ours["atoms"]:
        if a[1] != "H":
            continue
        partner = m.get(a[3])
        if partner is None:
            return None
        hs = [n.GetIdx() for n in mh.GetAtomWithIdx(partner).GetNeighbors()
              if n.GetAtomicNum() == 1 and n.GetIdx() not in used]
        if not hs:
            return None
        m[a[0]] = hs[0]
        used.add(hs[0])
    for i, j, _ in ours["bonds"]:
        if mh.GetBondBetweenAtoms(m[i], m[j]) is None:
            return None
    return m


def pair_kind(mh, i, j, topo):
    a, b = mh.GetAtomWithIdx(i), mh.GetAtomWithIdx(j)
    if topo == 1:
        bond = mh.GetBondBetweenAtoms(i, j)
        ends = sorted([a.GetSymbol() + str(a.GetHybridization())[-3:], b.GetSymbol() + str(b.GetHybridization())[-3:]])
        return "%s-%s %s%s" % (ends[0], ends[1], bond.GetBondType(), " ring" if bond.IsInRing() else "")
    path = Chem.GetShortestPath(mh, i, j)
    c = mh.GetAtomWithIdx(path[1])
    ring = mh.GetRingInfo()
    sizes = [s for s in range(3, 9) if ring.IsAtomInRingOfSize(c.GetIdx(), s)]
    ends = sorted([a.GetSymbol(), b.GetSymbol()])
    inring = ring.NumAtomRings(c.GetIdx()) and any(
        ring.AreAtomsInSameRing(i, c.GetIdx()) and ring.AreAtomsInSameRing(j, c.GetIdx()) for _ in [0])
    return "%s-%s%s-%s %s%s" % (ends[0], c.GetSymbol(), str(c.GetHybridization())[-3:], ends[1],
                               "r%s" % sizes[0] if sizes else "", " endo" if inring else "")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--confs", type=int, default=3)
    ap.add_argument("--tol", type=float, default=0.1)
    ap.add_argument("--show", type=int, default=20)
    ap.add_argument("files", nargs="+")
    args = ap.parse_args()
    exe = build_tool(args.build)
    mols = read_molecules(args.files)
    text = "".join("%s %s\n" % (s, "m%d" % k) for k, (s, _) in enumerate(mols))
    ours = parse_tool(subprocess.run([exe], input=text, capture_output=True, text=True).stdout)
    total = collections.Counter()
    bad = collections.Counter()
    kinds = collections.defaultdict(list)
    skipped = []
    for k, (smi, name) in enumerate(mols):
        o = ours.get("m%d" % k)
        mh = Chem.AddHs(Chem.MolFromSmiles(smi))
        m = atom_map(o, mh) if o else None
        if m is None:
            skipped.append(name)
            continue
        p = AllChem.ETKDGv3()
        p.randomSeed = 42
        cids = list(AllChem.EmbedMultipleConfs(mh, args.confs, p))
        if not cids:
            skipped.append(name)
            continue
        AllChem.MMFFOptimizeMoleculeConfs(mh, maxIters=5000)
        topo = Chem.GetDistanceMatrix(mh)
        for i, j, lo, up in o["pairs"]:
            t = int(topo[m[i]][m[j]])
            if t not in (1, 2):
                continue
            kind = pair_kind(mh, m[i], m[j], t)
            for cid in cids:
                pos = mh.GetConformer(cid)
                d = (pos.GetAtomPosition(m[i]) - pos.GetAtomPosition(m[j])).Length()
                v = max(lo - d, d - up, 0.0)
                total[t] += 1
                if v > args.tol:
                    bad[t] += 1
                kinds[(t, kind)].append((d - 0.5 * (lo + up), v > args.tol, name))
    for t, label in ((1, "1-2"), (2, "1-3")):
        n = total[t]
        print("%s pairs: %d, outside by more than %.2f A: %d (%.1f %%)" %
              (label, n, args.tol, bad[t], 100.0 * bad[t] / n if n else 0.0))
    n = total[1] + total[2]
    print("1-2 and 1-3 together: %.1f %%" % (100.0 * (bad[1] + bad[2]) / n if n else 0.0))
    rows = []
    for (t, kind), vals in kinds.items():
        miss = sum(1 for v in vals if v[1])
        if miss:
            mean = sum(v[0] for v in vals) / len(vals)
            rows.append((miss, t, kind, len(vals), mean, sorted(set(v[2] for v in vals if v[1]))[:3]))
    rows.sort(reverse=True)
    print("\nmisses by kind (count, pairs, mean of reference - bound centre, examples):")
    for miss, t, kind, count, mean, names in rows[:args.show]:
        print("  %5d / %5d  %-34s %+.3f  %s" % (miss, count, kind, mean, " ".join(names)))
    if skipped:
        print("\nnot compared (atom order or embedding): %s" % " ".join(skipped))


if __name__ == "__main__":
    main()
