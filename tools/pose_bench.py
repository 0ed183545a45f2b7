#!/usr/bin/python3
"""Hand-run pose benchmark: conformers against force-field-minimised reference ligands.

For every ligand of the reference SD file (default: the EGFR set that Debian's
rdkit-data ships) asks each method for N conformers (default 10) from the ligand's
isomeric SMILES and prints, side by side, the median over the ligands of the best
heavy-atom RMSD to the reference, how many ligands come within 0.5 and 1.0 A, and the
time each method took:

- ours: the example program zym_conformers of a build;
- plain DG + MMFF94: RDKit's distance geometry without torsion preferences or basic
  knowledge, each conformer then minimised in MMFF94;
- ETKDGv3 + MMFF94.

With --relax our conformers are also scored after an MMFF94 minimisation, which
measures what the embedding is worth apart from our force field. RDKit serves as an
outside calculator only. Its figures are kept in a cache file, so
a second run (say, with another build of ours) repeats only our part.

    /usr/bin/python3 tools/pose_bench.py [--build build] [--n 10] [--limit K] [--every M]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

from rdkit import Chem, RDLogger
from rdkit.Chem import AllChem, rdMolAlign

RDLogger.DisableLog("rdApp.*")
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DEFAULT_SDF = "/usr/share/RDKit/Contrib/PBF/testData/egfr.sdf"


def references(path, limit, every):
    out = []
    for k, m in enumerate(Chem.SDMolSupplier(path, removeHs=False)):
        if m is None or k % every:
            continue
        ref = Chem.RemoveHs(m)
        out.append(("lig%03d" % k, Chem.MolToSmiles(ref, isomericSmiles=True), ref))
        if limit and len(out) >= limit:
            break
    return out


def best_rms(ref, conformers):
    best = None
    for c in conformers:
        try:
            r = rdMolAlign.GetBestRMS(Chem.RemoveHs(c), ref, maxMatches=1000)
        except RuntimeError:
            continue
        best = r if best is None else min(best, r)
    return best


def ours(refs, build, n, relax=False):
    exe = os.path.join(build, "examples", "zym_conformers")
    with tempfile.TemporaryDirectory() as tmp:
        smi = os.path.join(tmp, "in.smi")
        sdf = os.path.join(tmp, "out.sdf")
        with open(smi, "w") as f:
            for name, s, _ in refs:
                f.write("%s %s\n" % (s, name))
        t0 = time.time()
        run = subprocess.run([exe, "-n", str(n), "-o", sdf, smi], capture_output=True, text=True)
        elapsed = time.time() - t0
        seconds = {}
        for line in run.stderr.splitlines():
            name, _, rest = line.partition(": ")
            if rest.endswith(" s") and "conformers" in rest:
                seconds[name] = float(rest.split(",")[1].split()[0])
        confs = {}
        for m in Chem.SDMolSupplier(sdf, removeHs=False, sanitize=True):
            if m is not None:
                confs.setdefault(m.GetProp("_Name"), []).append(m)
    result = {}
    for name, _, ref in refs:
        result[name] = {"rms": best_rms(ref, confs.get(name, [])), "time": seconds.get(name),
                        "count": len(confs.get(name, []))}
    relaxed = {}
    if relax:
        for name, _, ref in refs:
            mols = []
            for m in confs.get(name, []):
                m = Chem.Mol(m)
                if AllChem.MMFFHasAllMoleculeParams(m):
                    AllChem.MMFFOptimizeMolecule(m, maxIters=2000)
                    mols.append(m)
            relaxed[name] = {"rms": best_rms(ref, mols), "time": None, "count": len(mols)}
    return result, elapsed, relaxed


def rdkit_method(refs, n, plain):
    result = {}
    t_all = 0.0
    for name, s, ref in refs:
        mh = Chem.AddHs(Chem.MolFromSmiles(s))
        p = AllChem.ETKDGv3()
        if plain:
            p.useExpTorsionAnglePrefs = False
            p.useBasicKnowledge = False
        p.randomSeed = 0xf00d
        t0 = time.time()
        cids = list(AllChem.EmbedMultipleConfs(mh, n, p))
        if cids:
            AllChem.MMFFOptimizeMoleculeConfs(mh, maxIters=2000)
        dt = time.time() - t0
        t_all += dt
        confs = [Chem.Mol(mh, confId=c) for c in cids]
        result[name] = {"rms": best_rms(ref, confs), "time": dt, "count": len(cids)}
    return result, t_all


def summary(label, res, elapsed):
    rms = [v["rms"] for v in res.values() if v["rms"] is not None]
    missing = sum(1 for v in res.values() if v["rms"] is None)
    med = statistics.median(rms) if rms else float("nan")
    print("%-22s median %.3f A  <=0.5 A: %3d  <=1.0 A: %3d  none: %3d  time %.1f s" %
          (label, med, sum(1 for r in rms if r <= 0.5), sum(1 for r in rms if r <= 1.0), missing, elapsed))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--sdf", default=DEFAULT_SDF)
    ap.add_argument("--n", type=int, default=10)
    ap.add_argument("--limit", type=int, default=0)
    ap.add_argument("--every", type=int, default=1)
    ap.add_argument("--cache", default=os.path.join(tempfile.gettempdir(), "pose_bench_rdkit.json"))
    ap.add_argument("--label", default="ours")
    ap.add_argument("--dump", help="write our per-ligand figures (JSON) to this file")
    ap.add_argument("--relax", action="store_true",
                    help="also score our conformers after an MMFF94 minimisation (the embedding's worth)")
    args = ap.parse_args()
    refs = references(args.sdf, args.limit, args.every)
    print("%d reference ligands, %d conformers each" % (len(refs), args.n))
    key = "%s|%d|%d|%d" % (args.sdf, args.n, args.limit, args.every)
    cache = {}
    if os.path.exists(args.cache):
        cache = json.load(open(args.cache))
    if key not in cache:
        plain, t_plain = rdkit_method(refs, args.n, True)
        etkdg, t_etkdg = rdkit_method(refs, args.n, False)
        cache[key] = {"plain": [plain, t_plain], "etkdg": [etkdg, t_etkdg]}
        json.dump(cache, open(args.cache, "w"))
    mine, t_mine, relaxed = ours(refs, args.build, args.n, args.relax)
    if args.dump:
        json.dump(mine, open(args.dump, "w"), indent=0)
    summary(args.label, mine, t_mine)
    if args.relax:
        summary(args.label + " + MMFF94", relaxed, float("nan"))
    summary("plain DG + MMFF94", *cache[key]["plain"])
    summary("ETKDGv3 + MMFF94", *cache[key]["etkdg"])


if __name__ == "__main__":
    main()
