#!/usr/bin/env python3
"""The README's guides' examples of the rupture and inspect modes, run as written
from a folder beside the project's examples/: each transcript exactly as the
README shows it, and every file of both runs kept when they run one after
another in one folder."""
import glob
import hashlib
import os
import subprocess
import sys
import tempfile

program, readme_path, examples = sys.argv[1:4]
# The README and the guides it links to under docs/, where the examples stand.
guides = sorted(glob.glob(os.path.join(os.path.dirname(readme_path), "docs", "*.md")))
readme = "".join(open(path, encoding="utf-8").read() for path in [readme_path] + guides)
failures = []


def block_after(command, end):
    start = readme.index(command) + len(command)
    return readme[start:readme.index(end, start)]


def run(args, cwd):
    return subprocess.run([program] + args, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)


def expect(what, got, want):
    if got != want:
        failures.append(f"{what}:\n--- README\n{want}\n--- run\n{got}")


with tempfile.TemporaryDirectory() as folder:
    os.symlink(os.path.abspath(examples), os.path.join(folder, "examples"))

    command = "$ exp-slipv rupture --tau=0.1 --export=srf,srf-sw4 --report examples/model.csv\n"
    result = run(["rupture", "--tau=0.1", "--export=srf,srf-sw4", "--report", "examples/model.csv"], folder)
    expect("rupture status", result.returncode, 0)
    expect("rupture transcript", result.stdout, block_after(command, "```"))
    rupture_files = sorted(f for f in os.listdir(folder) if f.startswith("Exp_"))
    digests = {f: hashlib.sha256(open(os.path.join(folder, f), "rb").read()).hexdigest() for f in rupture_files}

    command = "    $ exp-slipv inspect Exp_Rupture_sw4.srf\n"
    shown = block_after(command, "\nThe status is 0")
    # An indented block: four blanks off each line, and the transcript's
    # last, blank line, which the block leaves out.
    want = "".join(line[4:] + "\n" if line else "\n" for line in shown.split("\n")[:-1]) + "\n"
    result = run(["inspect", "Exp_Rupture_sw4.srf"], folder)
    expect("inspect status", result.returncode, 0)
    expect("inspect transcript", result.stdout, want)

    expect("the rupture's files after the inspection",
           {f: hashlib.sha256(open(os.path.join(folder, f), "rb").read()).hexdigest() for f in rupture_files}, digests)
    expect("every file of both runs", sorted(f for f in os.listdir(folder) if f.startswith("Exp_")),
           sorted(rupture_files + ["Exp_Inspect_MomentRate.csv", "Exp_Inspect_MomentRate_Amp.csv", "Exp_Inspect_Points.csv"]))

    command = "$ exp-slipv rupture examples/refused.csv\n"
    result = run(["rupture", "examples/refused.csv"], folder)
    expect("refusal status", result.returncode, 65)
    expect("refusal", result.stderr, block_after(command, "```"))

# The CMTSOLUTION example: its transcript as the guide shows it, the list
# with its 14th lines and the function folder as the guide says.
with tempfile.TemporaryDirectory() as folder:
    os.symlink(os.path.abspath(examples), os.path.join(folder, "examples"))
    args = ["rupture", "--tau=0.1", "--export=cmtsolution,cmtsolution-stf", "--stf-reuse",
            "--origin-time=2024-03-01T12:00:00", "examples/model.csv"]
    command = "$ exp-slipv " + " ".join(args) + "\n"
    result = run(args, folder)
    expect("cmtsolution status", result.returncode, 0)
    expect("cmtsolution transcript", result.stdout, block_after(command, "```"))
    listing = open(os.path.join(folder, "Exp_Rupture_CMTSOLUTION_STF")).read().split("\n")
    expect("cmtsolution-stf: 14 lines a block", (len(listing) - 1) % 14, 0)
    expect("cmtsolution-stf: the first source's file", listing[13], "DATA/Exp_Rupture_STF/stf_000001")
    expect("the function folder", sorted(os.listdir(os.path.join(folder, "Exp_Rupture_STF"))), ["stf_000001", "stf_000003"])

# The README's quick start, run as written in a new folder: each solver's
# file written, SW4's inspected, its verdict "reads it as written", both
# reports left.
quick_start = open(readme_path, encoding="utf-8").read()
quick_start = quick_start[quick_start.index("## Quick start"):quick_start.index("## Read on")]
commands = [line.strip().split()[1:] for line in quick_start.split("\n")
            if line.startswith("    exp-slipv rupture") or line.startswith("    exp-slipv inspect")]
expect("the quick start's rupture and inspect commands", [c[0] for c in commands], ["rupture", "inspect"])
with tempfile.TemporaryDirectory() as folder:
    os.symlink(os.path.abspath(examples), os.path.join(folder, "examples"))
    for args in commands:
        result = run(args, folder)
        expect(f"quick start {' '.join(args)}: status", result.returncode, 0)
    verdicts = [line for line in result.stdout.split("\n") if line.startswith("  SW4 (")]
    expect("quick start: SW4's verdict", verdicts, ["  SW4 (rupture file=): reads it as written"])
    for report in ["Exp_Rupture_Report.json", "Exp_Inspect_Report.json"]:
        expect(f"quick start: {report} left", os.path.exists(os.path.join(folder, report)), True)

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("the README's rupture and inspect examples run as written")
