#!/usr/bin/env python3
"""Convert a folder of rupture models to SRF files, many at once, with Dask.

    python3 examples/convert_corpus.py [MODELS] [OUTPUT] [--workers=N | --scheduler=ADDRESS | --one-by-one]

Every model of MODELS (default ../shared/fsp-corpus, beside the project)
becomes a folder of OUTPUT (default a new temporary folder) holding its
Exp_Rupture.srf, moment rate and subfault table; a
line a model gives its M0 and Mw, or why it was refused.  The work goes to
a Dask cluster: a local one of N workers (default 2), or the one whose
scheduler listens at ADDRESS (a cluster on Slurm or Kubernetes: the same
code).  --one-by-one converts them in this process, one after another.
"""
import glob
import os
import sys
import tempfile
import time

import expslipv


def convert(path, output):
    """One model: its files in a folder of its own, and its figures."""
    folder = os.path.join(output, os.path.splitext(os.path.basename(path))[0])
    os.makedirs(folder, exist_ok=True)
    try:
        rupture = expslipv.rupture(path, threads=1, output_dir=folder)
    except expslipv.InputError as error:
        return os.path.basename(path), None, None, str(error)
    return os.path.basename(path), rupture.m0, rupture.mw, ""


def main(argv):
    options = [a for a in argv if a.startswith("--")]
    folders = [a for a in argv if not a.startswith("--")]
    here = os.path.dirname(os.path.abspath(__file__))
    models = folders[0] if folders else os.path.join(here, "..", "..", "shared", "fsp-corpus")
    output = folders[1] if len(folders) > 1 else tempfile.mkdtemp(prefix="corpus-")
    paths = sorted(glob.glob(os.path.join(models, "*.fsp")) + glob.glob(os.path.join(models, "*.param")))
    start = time.monotonic()
    if "--one-by-one" in options:
        results = [convert(path, output) for path in paths]
    else:
        import dask.bag
        import distributed
        scheduler = next((o.split("=", 1)[1] for o in options if o.startswith("--scheduler=")), None)
        workers = int(next((o.split("=", 1)[1] for o in options if o.startswith("--workers=")), "2"))
        if scheduler:
            client = distributed.Client(scheduler)
        else:
            client = distributed.Client(distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                                                 processes=False, dashboard_address=None))
        with client:
            # The largest models first, a model a task: the small ones fill
            # the gaps at the end, rather than one large one running alone.
            by_size = sorted(paths, key=os.path.getsize, reverse=True)
            bag = dask.bag.from_sequence(by_size, partition_size=1)
            results = bag.map(convert, output).compute()
    for name, m0, mw, refused in sorted(results):
        print(f"{name}: refused: {refused}" if refused else f"{name}: M0 {m0:.9g} N m, Mw {mw:.4f}")
    print(f"{len(results)} models in {time.monotonic() - start:.1f} s, files in {output}", file=sys.stderr)


if __name__ == "__main__":
    main(sys.argv[1:])
