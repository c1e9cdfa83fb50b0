#!/usr/bin/env python3
"""SW4's binary SRF, read with h5py as SW4's reader reads it.

    binary_srf_test.py PROGRAM EXAMPLES SHARED

For each model (the two-segment example table built here, and the real
models of SHARED/real-models where they are), `--export=srf-sw4,srf-hdf5`
writes both layouts in one run, and the HDF5 file is checked against the
text beside it, read here by the format's own rules:

  - the root attributes VERSION (float32) and PLANE, and the datasets POINTS
    and SR1, with exactly the members, order and types SW4's reader takes;
  - every PLANE and POINTS value equal to the text's decimal rounded to
    float32 (decimals of 8 digits or fewer reach float32 through a double
    without a second rounding), every integer equal;
  - SR1 every point's u1 samples, concatenated in the points' order;
  - the same bytes on one thread and on three.

The inspector reads the binary file with the M0 of its text (1e-6), and
refuses 200 damaged copies with status 65 and one line naming the file (or
reads them where the damage left them whole), never crashing, and leaves
its files as they were when it refuses.

Then the failures a user meets: a model whose slip has two directions is
refused before anything is written; the program copied away from its
helper (exp-slipv-binary) says so and writes nothing; and a full disk
(strace's injected ENOSPC on the helper's writes) leaves every earlier file
as it was, no temporary file, and a report naming the file, status 2.

Exits 77 (skipped) where h5py is not installed.
"""
import json
import os
import shutil
import sys
import tempfile

try:
    import h5py
    import numpy
except ImportError:
    print("SKIPPED: h5py is not installed (apt-get install python3-h5py)")
    sys.exit(77)

from binary_file_checks import check_damaged_copies, check_full_disk, check_processor_bound, digest, fail, failures, run

PLANE_MEMBERS = [("ELON", "f4"), ("ELAT", "f4"), ("NSTK", "i4"), ("NDIP", "i4"), ("LEN", "f4"), ("WID", "f4"),
                 ("STK", "f4"), ("DIP", "f4"), ("DTOP", "f4"), ("SHYP", "f4"), ("DHYP", "f4")]
POINT_MEMBERS = [(name, "f4") for name in ["LON", "LAT", "DEP", "STK", "DIP", "AREA", "TINIT", "DT", "VS", "DEN", "RAKE",
                                           "SLIP1"]] + [("NT1", "i4"), ("SLIP2", "f4"), ("NT2", "i4"), ("SLIP3", "f4"),
                                                        ("NT3", "i4")]

def members(dtype):
    return [(name, dtype[name].kind + str(dtype[name].itemsize)) for name in dtype.names]


def value(field, kind):
    return numpy.float32(field) if kind == "f4" else numpy.int32(field)


def read_text_srf(path):
    """The text SRF of version 2.0 with one PLANE block and one POINTS block."""
    lines = open(path).read().split("\n")
    assert lines[0] == "2.0", path
    at = 1
    head = lines[at].split()
    assert head[0] == "PLANE", path
    planes = []
    at += 1
    for _ in range(int(head[1])):
        planes.append(lines[at].split() + lines[at + 1].split())
        at += 2
    head = lines[at].split()
    assert head[0] == "POINTS", path
    at += 1
    points, samples = [], []
    for _ in range(int(head[1])):
        fields = lines[at].split() + lines[at + 1].split()
        at += 2
        values = []
        wanted = int(fields[12]) + int(fields[14]) + int(fields[16])
        while len(values) < wanted:
            values += lines[at].split()
            at += 1
        points.append(fields)
        samples.append(values[:int(fields[12])])
    return planes, points, samples


def check_against_text(name, h5_path, srf_path):
    planes, points, samples = read_text_srf(srf_path)
    with h5py.File(h5_path, "r") as f:
        if sorted(f.attrs.keys()) != ["PLANE", "VERSION"] or sorted(f.keys()) != ["POINTS", "SR1"]:
            fail(f"{name}: attributes {list(f.attrs.keys())} and datasets {list(f.keys())}")
            return
        version = f.attrs["VERSION"]
        if version.dtype != numpy.float32 or version != numpy.float32(2.0):
            fail(f"{name}: VERSION {version!r}")
        plane = f.attrs["PLANE"]
        if members(plane.dtype) != PLANE_MEMBERS:
            fail(f"{name}: PLANE members {members(plane.dtype)}")
        if len(plane) != len(planes):
            fail(f"{name}: {len(plane)} PLANE entries, the text has {len(planes)}")
        for k, fields in enumerate(planes):
            for j, (member, kind) in enumerate(PLANE_MEMBERS):
                if plane[k][member] != value(fields[j], kind):
                    fail(f"{name}: PLANE {k + 1} {member} {plane[k][member]!r}, the text's {fields[j]}")
        stored = f["POINTS"][:]
        if members(stored.dtype) != POINT_MEMBERS:
            fail(f"{name}: POINTS members {members(stored.dtype)}")
        if len(stored) != len(points):
            fail(f"{name}: {len(stored)} POINTS, the text has {len(points)}")
            return
        sr1 = f["SR1"]
        if sr1.dtype != numpy.float32:
            fail(f"{name}: SR1 of {sr1.dtype}")
        sr1 = sr1[:]
        offset = 0
        for k, fields in enumerate(points):
            for j, (member, kind) in enumerate(POINT_MEMBERS):
                if stored[k][member] != value(fields[j], kind):
                    fail(f"{name}: point {k + 1} {member} {stored[k][member]!r}, the text's {fields[j]}")
                    return
            want = numpy.array(samples[k], dtype=numpy.float32)
            got = sr1[offset:offset + len(want)]
            if not numpy.array_equal(got, want):
                fail(f"{name}: point {k + 1}'s samples in SR1 from {offset} are not the text's")
                return
            offset += len(want)
        if offset != len(sr1):
            fail(f"{name}: SR1 holds {len(sr1)} samples, the points {offset}")


def check_model(program, name, model, extra=()):
    with tempfile.TemporaryDirectory() as folder:
        digests = []
        for threads in ("1", "3"):
            result = run(program, folder, "rupture", "--export=srf-sw4,srf-hdf5", "--threads=" + threads, *extra, model)
            if result.returncode != 0:
                fail(f"{name}: status {result.returncode}: {result.stderr}")
                return
            digests.append(digest(os.path.join(folder, "Exp_Rupture_sw4.h5")))
        if digests[0] != digests[1]:
            fail(f"{name}: the file differs between one thread and three")
        if " SRF for SW4's rupturehdf5 is stored in Exp_Rupture_sw4.h5" not in result.stdout:
            fail(f"{name}: the transcript names no HDF5 file: {result.stdout}")
        check_against_text(name, os.path.join(folder, "Exp_Rupture_sw4.h5"), os.path.join(folder, "Exp_Rupture_sw4.srf"))
        print(f"ok: {name}")


def check_inspection(program, examples):
    """The inspector reads the binary file as its text, and damaged copies
    are refused with status 65 and one line, whatever they hold."""
    with tempfile.TemporaryDirectory() as folder:
        model = os.path.join(examples, "model.csv")
        result = run(program, folder, "rupture", "--export=srf-sw4,srf-hdf5", "--tau=0.1", model)
        if result.returncode != 0:
            fail(f"inspection: the rupture failed: {result.stderr}")
            return
        moments = []
        for name in ("Exp_Rupture_sw4.srf", "Exp_Rupture_sw4.h5"):
            result = run(program, folder, "inspect", "--report", name)
            if result.returncode != 0:
                fail(f"inspection of {name}: status {result.returncode}: {result.stderr}")
                return
            report = json.load(open(os.path.join(folder, "Exp_Inspect_Report.json")))
            moments.append(report["srf"]["moment_Nm"])
            verdicts = [(r["input"], r["verdict"]) for r in report["srf"]["readers"]]
            if name.endswith(".h5"):
                # Its reader alone, and its findings at points: the model's
                # boxcar subfault, the fourth point, starts on a jump.
                if verdicts != [("rupturehdf5 file=", "reads it as written")]:
                    fail(f"inspection of {name}: verdicts {verdicts}")
                jumps = [f for f in report["srf"]["findings"] if f["finding"] == "first_sample_not_zero"]
                if len(jumps) != 1 or jumps[0].get("points") != [4] or "lines" in jumps[0]:
                    fail(f"inspection of {name}: the jump found at {jumps}")
                if "  Exp_Rupture_sw4.h5: point 4: the first sample is not 0" not in result.stdout:
                    fail(f"inspection of {name}: the console names no point: {result.stdout}")
        if abs(moments[0] - moments[1]) > 1e-6 * moments[0]:
            fail(f"inspection: M0 {moments[1]} of the binary file, {moments[0]} of the text")
        check_processor_bound(program, folder, "Exp_Rupture_sw4.h5", [])
        check_damaged_copies(program, folder, open(os.path.join(folder, "Exp_Rupture_sw4.h5"), "rb").read(), "damaged.h5",
                             [], 20261216, 4096)


def check_failures(program, examples):
    with tempfile.TemporaryDirectory() as folder:
        # Slip in two directions: SW4's reader takes u1 only.
        with open(os.path.join(folder, "two.srf"), "w") as f:
            f.write("2.0\nPOINTS 1\n-117.5 34.2 8.0 30 60 1.0e10 0.5 0.1 3.3e5 2.7\n"
                    "45 100 5 50 5 0 0\n0 250 500 250 0\n0 125 125 125 0\n")
        result = run(program, folder, "rupture", "--export=srf-hdf5", "two.srf")
        if result.returncode != 65 or "srf-hdf5" not in result.stderr or os.path.exists(os.path.join(folder, "Exp_Rupture_sw4.h5")):
            fail(f"two directions: status {result.returncode}, {result.stderr!r}")
        model = os.path.join(examples, "model.csv")
        # The program without its helper: a clear report, and nothing changed.
        alone = os.path.join(folder, "alone")
        os.mkdir(alone)
        shutil.copy(program, alone)
        result = run(os.path.join(alone, os.path.basename(program)), folder, "rupture", "--export=srf-hdf5", model)
        if result.returncode != 2 or "exp-slipv-binary, which writes the binary formats, is neither beside the program" not in result.stderr \
                or any(name.startswith("Exp_") for name in os.listdir(folder)):
            fail(f"without the helper: status {result.returncode}, {result.stderr!r}, {os.listdir(folder)}")
        shutil.rmtree(alone)
        # A full disk under the library's writes.
        check_full_disk(program, model, ["--export=srf-hdf5"], "Exp_Rupture_sw4.h5")


def main():
    program, examples, shared = sys.argv[1:4]
    check_model(program, "model.csv", os.path.join(examples, "model.csv"), ("--tau=0.1",))
    real = os.path.join(shared, "real-models")
    if os.path.isdir(real):
        for name in ("us20003k7a.fsp", "multi_segment_inversion.fsp", "nepal.param"):
            check_model(program, name, os.path.join(real, name), ("--dt=0.05",))
    else:
        print(f"the real models are absent ({real}): not read")
    check_inspection(program, examples)
    check_failures(program, examples)
    sys.exit(1 if failures else 0)


main()
