#!/usr/bin/env python3
"""SeisSol's point-source file (NRF), read with netCDF4 as SeisSol reads it.

    nrf_test.py PROGRAM EXAMPLES SHARED

For each model (the example table, a two-direction SRF built here, and
SHARED/real-models/us20003k7a.fsp where it is), `--export=nrf,srf-seissol`
writes the NRF beside the text SRF of the same run, and the NRF is checked
by the format's own rules, against values worked out here:

  - exactly its types (Vector3, Subfault, Subfault_units), dimensions
    (source, sroffset = source + 1, direction = 3, sample1..3) and
    variables, with their types and units;
  - every centre within 1 mm of pyproj's projection of the subfault's
    longitude and latitude as the model file gives them, z = -depth;
  - tan1, tan2 and normal equal to the north-east-down formulas (written out
    here) turned east-north-up, to 1e-12: unit vectors, orthogonal;
  - mu, area, tinit, timestep and every point's samples those of the text
    SRF (to its 7 digits), the offsets their counts;
  - mu area sum(rate) timestep over the points within 1e-6 of the report's M0;
  - the same bytes on one thread and on three, and from run to run;
  - --shift-onsets moves every onset by the earliest.

Then the failures a user meets: a projection PROJ cannot use (a usage
error, status 64, one line and the help line), no --projection at all, and
a full disk under the helper's writes (status 2, the folder as it was).

Exits 77 (skipped) where netCDF4 or pyproj is not installed.
"""
import json
import math
import os
import sys
import tempfile

try:
    import netCDF4
    import numpy
    import pyproj
except ImportError:
    print("SKIPPED: netCDF4 or pyproj is not installed (apt-get install python3-netcdf4 python3-pyproj)")
    sys.exit(77)

from binary_file_checks import check_damaged_copies, check_full_disk, check_processor_bound, digest, fail, failures, run

UTM_19_SOUTH = "+proj=utm +zone=19 +south +datum=WGS84 +units=m"
TWO_DIRECTIONS_SRF = ("2.0\nPOINTS 2\n-117.5 34.2 8.0 30 60 1.0e10 0.5 0.1 3.3e5 2.7\n"
                      "45 100 5 50 5 0 0\n0 250 500 250 0\n0 125 125 125 0\n"
                      "-117.49 34.21 9.5 30 60 1.0e10 1.5 0.1 3.3e5 2.7\n"
                      "45 20 3 0 0 0 0\n0 200 0\n")


def close(a, b, relative, absolute=0.0):
    return abs(a - b) <= max(relative * max(abs(a), abs(b)), absolute)


def enu(n, e, d):
    return numpy.array([e, n, -d])


def directions(strike, dip, rake):
    """tan1, tan2 and the normal, east-north-up, from their north-east-down
    components."""
    phi, delta = math.radians(strike), math.radians(dip)

    def along(lam):
        return enu(math.cos(lam) * math.cos(phi) + math.sin(lam) * math.cos(delta) * math.sin(phi),
                   math.cos(lam) * math.sin(phi) - math.sin(lam) * math.cos(delta) * math.cos(phi),
                   -math.sin(lam) * math.sin(delta))
    lam = math.radians(rake)
    normal = enu(-math.sin(delta) * math.sin(phi), math.sin(delta) * math.cos(phi), -math.cos(delta))
    return along(lam), along(lam + math.pi / 2), normal


# The subfaults as the model files give them: lon, lat, depth km, strike,
# dip, rake.
def subfaults_of_csv(path):
    rows = [line for line in open(path).read().splitlines() if line and not line.startswith("#")]
    names = rows[0].split(",")
    out = []
    for row in rows[1:]:
        v = dict(zip(names, row.split(",")))
        out.append([float(v[k]) for k in ("lon_deg", "lat_deg", "depth_km", "strike_deg", "dip_deg", "rake_deg")])
    return out


def subfaults_of_fsp(path):
    strike = dip = None
    out = []
    for line in open(path):
        if line.startswith("% Mech"):
            fields = line.replace("=", " ").split()
            strike, dip = float(fields[fields.index("STRK") + 1]), float(fields[fields.index("DIP") + 1])
        elif not line.startswith("%") and line.strip():
            lat, lon, _, _, z, _, rake = (float(x) for x in line.split()[:7])
            out.append([lon, lat, z, strike, dip, rake])
    return out


def subfaults_of_srf(text):
    lines = text.split("\n")
    count = int(lines[1].split()[1])
    out, at = [], 2
    for _ in range(count):
        one, two = lines[at].split(), lines[at + 1].split()
        at += 2
        wanted = int(two[2]) + int(two[4]) + int(two[6])
        got = 0
        while got < wanted:
            got += len(lines[at].split())
            at += 1
        out.append([float(one[0]), float(one[1]), float(one[2]), float(one[3]), float(one[4]), float(two[0])])
    return out


def read_text_srf(path):
    """The points of a text SRF 2.0 without PLANE, one POINTS block: each
    point's fields and its u1 and u2 samples."""
    tokens = open(path).read().split()
    assert tokens[0] == "2.0" and tokens[1] == "POINTS", path
    at, points = 3, []
    for _ in range(int(tokens[2])):
        fields = tokens[at:at + 17]
        at += 17
        nt1, nt2, nt3 = int(fields[12]), int(fields[14]), int(fields[16])
        u1 = [float(x) for x in tokens[at:at + nt1]]
        u2 = [float(x) for x in tokens[at + nt1:at + nt1 + nt2]]
        at += nt1 + nt2 + nt3
        points.append(([float(x) for x in fields[:10]], u1, u2))
    return points


def check_layout(name, d, count):
    dims = {k: (len(v), v.isunlimited()) for k, v in d.dimensions.items()}
    want_dims = {"source", "sroffset", "direction", "sample1", "sample2", "sample3"}
    if set(dims) != want_dims:
        fail(f"{name}: dimensions {sorted(dims)}")
        return False
    if dims["source"][0] != count or dims["sroffset"][0] != count + 1 or dims["direction"][0] != 3:
        fail(f"{name}: dimension sizes {dims} for {count} points")
    types = {k: [(n, str(v.dtype.fields[n][0])) for n in v.dtype.names] for k, v in d.cmptypes.items()}
    vector = [("x", "float64"), ("y", "float64"), ("z", "float64")]
    if types.get("Vector3") != vector:
        fail(f"{name}: Vector3 {types.get('Vector3')}")
    subfault = types.get("Subfault", [])
    if [n for n, _ in subfault] != ["tinit", "timestep", "mu", "area", "tan1", "tan2", "normal"] or \
            any(t != "float64" for _, t in subfault[:4]):
        fail(f"{name}: Subfault {subfault}")
    if "Subfault_units" not in types:
        fail(f"{name}: no Subfault_units type")
    want_vars = {"centres": ("Vector3", ("source",)), "subfaults": ("Subfault", ("source",)),
                 "sroffsets": ("uint32", ("sroffset", "direction")), "sliprates1": ("float64", ("sample1",)),
                 "sliprates2": ("float64", ("sample2",)), "sliprates3": ("float64", ("sample3",))}
    got_vars = {}
    for k, v in d.variables.items():
        kind = v.datatype.name if isinstance(v.datatype, netCDF4.CompoundType) else str(v.dtype)
        got_vars[k] = (kind, v.dimensions)
    if got_vars != want_vars:
        fail(f"{name}: variables {got_vars}")
        return False
    if d["centres"].units != "m" or any(d[f"sliprates{c}"].units != "m/s" for c in (1, 2, 3)):
        fail(f"{name}: units of centres or slip rates")
    units = d["subfaults"].units
    texts = [bytes(units[n]).rstrip(b"\0").decode() for n in units.dtype.names]
    if texts != ["s", "s", "pascal", "m^2", "m", "m", "m"]:
        fail(f"{name}: the subfaults' units {texts}")
    return True


def check_file(name, nrf, srf, report, given, crs):
    points = read_text_srf(srf)
    moment = json.load(open(report))["rupture"]["moment_Nm"]
    with netCDF4.Dataset(nrf) as d:
        if d.data_model != "NETCDF4":
            fail(f"{name}: data model {d.data_model}")
        if not check_layout(name, d, len(points)):
            return
        d.set_auto_mask(False)
        centres, subfaults, offsets = d["centres"][:], d["subfaults"][:], d["sroffsets"][:]
        rates = [d[f"sliprates{c}"][:] for c in (1, 2, 3)]
    transformer = pyproj.Transformer.from_crs("EPSG:4326", crs, always_xy=True)
    if list(offsets[0]) != [0, 0, 0] or any(offsets[-1][c] != len(rates[c]) for c in range(3)):
        fail(f"{name}: offsets {offsets[0]} to {offsets[-1]} for {[len(r) for r in rates]} samples")
    total = 0.0
    for i, ((fields, u1, u2), model) in enumerate(zip(points, given)):
        lon, lat, depth, strike, dip, rake = model
        x, y = transformer.transform(lon, lat)
        c = centres[i]
        if max(abs(c["x"] - x), abs(c["y"] - y), abs(c["z"] + depth * 1000.0)) > 1e-3:
            fail(f"{name}: point {i + 1} at {c}, PROJ puts it at ({x}, {y}, {-depth * 1000.0})")
            return
        s = subfaults[i]
        want = directions(strike, dip, rake)
        for member, vector in zip(("tan1", "tan2", "normal"), want):
            got = numpy.array([s[member]["x"], s[member]["y"], s[member]["z"]])
            if numpy.max(numpy.abs(got - vector)) > 1e-12:
                fail(f"{name}: point {i + 1} {member} {got}, the formulas give {vector}")
                return
        frame = numpy.array([[s[m]["x"], s[m]["y"], s[m]["z"]] for m in ("tan1", "tan2", "normal")])
        if numpy.max(numpy.abs(frame @ frame.T - numpy.eye(3))) > 1e-12:
            fail(f"{name}: point {i + 1}'s directions are not orthonormal")
        vs, den = fields[8] / 100.0, fields[9] * 1000.0
        if not (close(s["mu"], vs * vs * den, 1e-6) and close(s["area"], fields[5] / 1e4, 1e-6)
                and close(s["timestep"], fields[7], 1e-12)):
            fail(f"{name}: point {i + 1} mu {s['mu']}, area {s['area']}, timestep {s['timestep']}; the text {fields}")
            return
        if abs(s["tinit"] - fields[6]) > 1e-6:
            fail(f"{name}: point {i + 1} tinit {s['tinit']}, the text {fields[6]}")
        for component, text in enumerate((u1, u2)):
            got = rates[component][offsets[i][component]:offsets[i + 1][component]]
            if len(got) != len(text) or any(not close(a, b / 100.0, 1e-6, 1e-300) for a, b in zip(got, text)):
                fail(f"{name}: point {i + 1}'s u{component + 1} samples are not the text's")
                return
        if offsets[i + 1][2] != offsets[i][2]:
            fail(f"{name}: point {i + 1} has u3 samples")
        # The slip is the length of the slip vector of the two directions.
        slips = [s["timestep"] * rates[c][offsets[i][c]:offsets[i + 1][c]].sum() for c in (0, 1)]
        total += s["mu"] * s["area"] * math.hypot(*slips)
    if not close(total, moment, 1e-6):
        fail(f"{name}: mu area sum(rate) timestep = {total}, the report's M0 {moment}")


def check_model(program, name, model, given, crs, extra=()):
    with tempfile.TemporaryDirectory() as folder:
        digests = []
        for threads in ("1", "3", "3"):
            result = run(program, folder, "rupture", "--export=nrf,srf-seissol", "--report", "--projection=" + crs,
                         "--threads=" + threads, *extra, model)
            if result.returncode != 0:
                fail(f"{name}: status {result.returncode}: {result.stderr}")
                return
            digests.append(digest(os.path.join(folder, "Exp_Rupture.nrf")))
        if len(set(digests)) != 1:
            fail(f"{name}: the file differs between runs or thread counts")
        if " NRF for SeisSol's Type = 42 is stored in Exp_Rupture.nrf" not in result.stdout:
            fail(f"{name}: the transcript names no NRF: {result.stdout}")
        check_file(name, os.path.join(folder, "Exp_Rupture.nrf"), os.path.join(folder, "Exp_Rupture_seissol.srf"),
                   os.path.join(folder, "Exp_Rupture_Report.json"), given, crs)
        print(f"ok: {name}")


def check_shift(program, folder, crs):
    """--shift-onsets moves every onset by the earliest, and the transcript says
    by how much and which way; where the earliest is already 0 it says
    nothing."""
    cases = (("0.5", " the NRF's onsets moved 0.5 s earlier, so that the earliest is 0 (--shift-onsets)"),
             ("0", None),
             ("-0.25", " the NRF's onsets moved 0.25 s later, so that the earliest is 0 (--shift-onsets)"))
    for first_onset, said in cases:
        model = os.path.join(folder, "shift.srf")
        open(model, "w").write(TWO_DIRECTIONS_SRF.replace(" 1.0e10 0.5 0.1 ", f" 1.0e10 {first_onset} 0.1 ", 1))
        onsets = []
        for extra in ((), ("--shift-onsets",)):
            result = run(program, folder, "rupture", "--export=nrf", "--projection=" + crs, *extra, model)
            if result.returncode != 0:
                fail(f"--shift-onsets from {first_onset}: status {result.returncode}: {result.stderr}")
                return
            with netCDF4.Dataset(os.path.join(folder, "Exp_Rupture.nrf")) as d:
                onsets.append(numpy.array(d["subfaults"][:]["tinit"]))
        if said is not None and said not in result.stdout:
            fail(f"--shift-onsets from {first_onset}: the transcript does not say it: {result.stdout}")
        if said is None and "onsets moved" in result.stdout:
            fail(f"--shift-onsets from {first_onset}: the transcript says a shift where nothing moved: {result.stdout}")
        earliest = onsets[0].min()
        if (earliest != float(first_onset) or onsets[1].min() != 0.0
                or numpy.max(numpy.abs(onsets[0] - earliest - onsets[1])) > 1e-12):
            fail(f"--shift-onsets from {first_onset}: onsets {onsets[1][:5]} from {onsets[0][:5]}")
    print("ok: --shift-onsets")


def centres_of(d, members):
    """A netCDF-4 file with SeisSol's dimensions, and centres of these members."""
    for name, size in (("source", 2), ("sroffset", 3), ("direction", 3)):
        d.createDimension(name, size)
    vector = d.createCompoundType(numpy.dtype(members), "Vector3")
    d.createVariable("centres", vector, ("source",))[:] = numpy.zeros(2, dtype=numpy.dtype(members))
    d.createVariable("sroffsets", "u4", ("sroffset", "direction"))[:] = numpy.zeros((3, 3), dtype="u4")


def check_inspection(program, model, crs, given):
    """The inspector reads the NRF with the rupture's M0, its points where the
    model puts them, SeisSol's Type = 42 reading it as written; damaged
    copies are refused with status 65 and one line naming the file (or read
    where the damage left them whole), never a crash, and the inspection's
    files stay as they were."""
    with tempfile.TemporaryDirectory() as folder:
        result = run(program, folder, "rupture", "--export=nrf", "--report", "--projection=" + crs, model)
        if result.returncode != 0:
            fail(f"inspection: the rupture failed: {result.stderr}")
            return
        moment = json.load(open(os.path.join(folder, "Exp_Rupture_Report.json")))["rupture"]["moment_Nm"]
        nrf = os.path.join(folder, "Exp_Rupture.nrf")
        result = run(program, folder, "inspect", "Exp_Rupture.nrf")
        lines = result.stderr.splitlines()
        if result.returncode != 64 or len(lines) != 2 or "--projection" not in lines[0]:
            fail(f"inspection without --projection: status {result.returncode}, {result.stderr!r}")
        result = run(program, folder, "inspect", "--report", "--projection=" + crs, "Exp_Rupture.nrf")
        if result.returncode != 0:
            fail(f"inspection: status {result.returncode}: {result.stderr}")
            return
        report = json.load(open(os.path.join(folder, "Exp_Inspect_Report.json")))["srf"]
        if not close(report["moment_Nm"], moment, 1e-6):
            fail(f"inspection: M0 {report['moment_Nm']}, the rupture's {moment}")
        verdicts = [(r["reader"], r["input"], r["verdict"]) for r in report["readers"]]
        if verdicts != [("SeisSol", "Type = 42", "reads it as written")]:
            fail(f"inspection: verdicts {verdicts}")
        rows = [line.split(",") for line in open(os.path.join(folder, "Exp_Inspect_Points.csv")).read().splitlines()]
        head = rows[0]
        for row, (lon, lat, depth, strike, dip, rake) in zip(rows[1:], given):
            v = dict(zip(head, row))
            got = [float(v[k]) for k in ("lon_deg", "lat_deg", "depth_km", "strike_deg", "dip_deg", "rake_deg")]
            turn = (got[5] - rake + 180.0) % 360.0 - 180.0
            if max(abs(got[0] - lon), abs(got[1] - lat)) > 1e-8 or abs(got[2] - depth) > 1e-9 \
                    or abs((got[3] - strike + 180.0) % 360.0 - 180.0) > 1e-7 or abs(got[4] - dip) > 1e-7 or abs(turn) > 1e-7:
                fail(f"inspection: a point at {got}, the model's {[lon, lat, depth, strike, dip, rake]}")
                break
        print("ok: inspection")

        check_processor_bound(program, folder, os.path.basename(nrf), ["--projection=" + crs])
        check_damaged_copies(program, folder, open(nrf, "rb").read(), "damaged.nrf", ["--projection=" + crs], 20261217, 8192)

        # netCDF-4 files that are not SeisSol's: each refused with what is wrong.
        foreign = os.path.join(folder, "foreign.nc")
        for name, build, said in [
            ("no sroffsets", lambda d: d.createDimension("source", 2), "neither"),
            ("float offsets", lambda d: (d.createDimension("sroffset", 3), d.createDimension("direction", 3),
                                         d.createDimension("source", 2),
                                         d.createVariable("sroffsets", "f4", ("sroffset", "direction"))), "no variable 'centres'"),
            # Centres the library would write past the program's records with,
            # or put in other places: refused before they are read.
            ("float32 centres", lambda d: centres_of(d, [("x", "f4"), ("y", "f4"), ("z", "f4")]),
             "its centres type has other members than SeisSol reads"),
            ("centres out of order", lambda d: centres_of(d, [("x", "f8"), ("z", "f8"), ("y", "f8")]),
             "its centres type's member 2 is not y as SeisSol reads it"),
        ]:
            with netCDF4.Dataset(foreign, "w", format="NETCDF4") as d:
                build(d)
            result = run(program, folder, "inspect", "--projection=" + crs, "foreign.nc")
            if result.returncode != 65 or said not in result.stderr or len(result.stderr.splitlines()) != 1:
                fail(f"foreign netCDF ({name}): status {result.returncode}, {result.stderr!r}")
        print("ok: foreign netCDF files")


def check_refusals(program, model):
    with tempfile.TemporaryDirectory() as folder:
        cases = [(["--export=nrf"], "--projection"),
                 (["--export=nrf", "--projection=EPSG:4326"], "EPSG:4326"),
                 (["--export=nrf", "--projection=+proj=utm +zone=19 +units=ft"], "not the metre"),
                 (["--export=nrf", "--projection=+proj=nothing"], "+proj=nothing"),
                 (["--export=nrf", "--projection=EPSG:999999"], "EPSG:999999"),
                 (["--projection=" + UTM_19_SOUTH], "--export=nrf"),
                 (["--export=srf", "--shift-onsets"], "--shift-onsets")]
        for args, named in cases:
            result = run(program, folder, "rupture", *args, model)
            lines = result.stderr.splitlines()
            if result.returncode != 64 or len(lines) != 2 or named not in lines[0] or not lines[0].startswith("exp-slipv: ") \
                    or lines[1] != "Try 'exp-slipv rupture --help' for more information." or os.listdir(folder):
                fail(f"{args}: status {result.returncode}, {result.stderr!r}, {os.listdir(folder)}")
        print("ok: refusals")


def main():
    program, examples, shared = sys.argv[1:4]
    table = os.path.join(examples, "model.csv")
    check_model(program, "model.csv", table, subfaults_of_csv(table), "+proj=utm +zone=31 +datum=WGS84 +units=m",
                ("--tau=0.1",))
    with tempfile.TemporaryDirectory() as folder:
        two = os.path.join(folder, "two.srf")
        open(two, "w").write(TWO_DIRECTIONS_SRF)
        check_model(program, "two directions", two, subfaults_of_srf(TWO_DIRECTIONS_SRF), "EPSG:32611")
        check_shift(program, folder, "EPSG:32611")
    fsp = os.path.join(shared, "real-models", "us20003k7a.fsp")
    if os.path.exists(fsp):
        given = subfaults_of_fsp(fsp)
        check_model(program, "us20003k7a.fsp", fsp, given, UTM_19_SOUTH)
        check_model(program, "us20003k7a.fsp (EPSG)", fsp, given, "EPSG:32719", ("--dt=0.05",))
    else:
        print(f"the real models are absent ({fsp}): not read")
    if os.path.exists(fsp):
        check_inspection(program, fsp, UTM_19_SOUTH, subfaults_of_fsp(fsp))
    else:
        check_inspection(program, table, "+proj=utm +zone=31 +datum=WGS84 +units=m", subfaults_of_csv(table))
    check_refusals(program, table)
    check_full_disk(program, table, ["--export=nrf", "--projection=" + UTM_19_SOUTH], "Exp_Rupture.nrf")
    sys.exit(1 if failures else 0)


main()
