#!/usr/bin/env python3
"""The subfault and point tables, read as a user reads them.

    tables_test.py PROGRAM SHARED

Exp_Subfaults.csv (rupture) and Exp_Inspect_Points.csv (inspect) are read
with numpy.genfromtxt(..., names=True) and pandas.read_csv as they are, and
checked against expectations worked out here, not by the program:

  - a dipping fault built here from its plane: every subfault at the place
    along strike and down dip it was built at, its rise time the Brune
    pulse's closed form, its moment mu A D;
  - the real models of SHARED/real-models: every row against its point of
    the SRF written beside it (position, orientation, area, slip, onset,
    rigidity = VS^2 DEN), every position on the PLANE the SRF states, and the
    moments summed in the rows' order equal to the report's M0 to the bit;
  - the inspector's table of that SRF: its rows are the SRF's points, at
    their lines, and its moments sum to the inspection's M0 to the bit.

Exits 77 (skipped) where numpy or pandas is not installed; the real models
are skipped with a message where SHARED is absent.
"""
import json
import math
import os
import re
import subprocess
import sys
import tempfile

try:
    import numpy
    import pandas
except ImportError:
    print("SKIPPED: numpy and pandas are not installed (apt-get install python3-numpy python3-pandas)")
    sys.exit(77)

KM_PER_DEGREE = math.pi * 6371.0 / 180.0
SUBFAULT_COLUMNS = ["segment", "along_strike_km", "down_dip_km", "lon_deg", "lat_deg", "depth_km", "strike_deg",
                    "dip_deg", "rake_deg", "area_m2", "slip_m", "onset_s", "rise_time_95_s", "rigidity_Pa",
                    "moment_Nm", "cell_along_km", "cell_down_km"]
POINT_COLUMNS = ["line", "block", "lon_deg", "lat_deg", "depth_km", "strike_deg", "dip_deg", "rake_deg", "area_m2",
                 "slip_m", "onset_s", "rigidity_Pa", "moment_Nm"]

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def near(a, b, tolerance):
    return abs(a - b) <= tolerance * max(1.0, abs(b))


def run(program, args, folder):
    result = subprocess.run([program] + args, cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if result.returncode != 0:
        fail(f"{' '.join(args)}: status {result.returncode}: {result.stderr.strip()}")
    return result


def read_table(path, columns):
    """The table as numpy and pandas read it; both must agree and hold only numbers."""
    array = numpy.genfromtxt(path, delimiter=",", names=True)
    frame = pandas.read_csv(path)
    if list(array.dtype.names) != columns:
        fail(f"{path}: numpy reads the columns {array.dtype.names}")
    if list(frame.columns) != columns:
        fail(f"{path}: pandas reads the columns {list(frame.columns)}")
    if any(kind.kind not in "if" for kind in frame.dtypes):
        fail(f"{path}: a column pandas does not read as numbers: {dict(frame.dtypes)}")
    if numpy.isnan(numpy.array(array.tolist(), dtype=float)).any():
        fail(f"{path}: numpy reads a field as nan")
    return frame


def exact_sum(path):
    """The moment column summed in the rows' order, each field read by
    Python's correctly rounded float() (pandas' fast parser may miss the
    last bit; its float_precision="round_trip" does not)."""
    total = 0.0
    with open(path) as f:
        column = f.readline().rstrip("\n").split(",").index("moment_Nm")
        for line in f:
            total += float(line.split(",")[column])
    return total


def brune_rise_95(tau):
    """Where 1 - (1 + x) e^-x reaches 0.95, by bisection."""
    lo, hi = 0.0, 50.0
    for _ in range(200):
        mid = (lo + hi) / 2
        if -math.expm1(-mid) - mid * math.exp(-mid) < 0.95:
            lo = mid
        else:
            hi = mid
    return tau * lo


def built_fault(program, folder):
    """A fault dipping 30 degrees south, striking east, 3 by 2 cells of
    3 km x 2 km, its top edge 2 km deep: cell centres at 1.5, 4.5, 7.5 km
    along strike and 1, 3 km down dip."""
    strike, dip, top = 90.0, 30.0, 2.0
    along, down = [1.5, 4.5, 7.5], [1.0, 3.0]
    rows, expected = [], []
    for j, y in enumerate(down):
        for i, x in enumerate(along):
            # Down dip is south (strike + 90) and down.
            north = -y * math.cos(math.radians(dip))
            depth = top + y * math.sin(math.radians(dip))
            lat = north / KM_PER_DEGREE
            lon = x / (KM_PER_DEGREE * math.cos(math.radians(lat)))
            slip = 1.0 + i + 3 * j
            onset = math.hypot(x - 1.5, y - 1.0) / 2.5
            rows.append(f"{lon:.10f},{lat:.10f},{depth:.10f},{strike},{dip},90,6e6,{slip},{onset:.10f}")
            expected.append((x, y, slip, onset, 3e10 * 6e6 * slip))
    model = os.path.join(folder, "built.csv")
    with open(model, "w") as f:
        f.write("lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n" + "\n".join(rows) + "\n")
    run(program, ["rupture", "--tau=0.4", "--report", "built.csv"], folder)
    table = read_table(os.path.join(folder, "Exp_Subfaults.csv"), SUBFAULT_COLUMNS)
    if len(table) != len(expected):
        fail(f"built fault: {len(table)} rows, not {len(expected)}")
        return
    rise = brune_rise_95(0.4)
    for k, (x, y, slip, onset, moment) in enumerate(expected):
        row = table.iloc[k]
        for name, got, want, tolerance in [("along_strike_km", row.along_strike_km, x, 1e-6),
                                           ("down_dip_km", row.down_dip_km, y, 1e-6),
                                           ("slip_m", row.slip_m, slip, 1e-12),
                                           ("onset_s", row.onset_s, onset, 1e-9),
                                           ("rise_time_95_s", row.rise_time_95_s, rise, 1e-9),
                                           ("rigidity_Pa", row.rigidity_Pa, 3e10, 1e-12),
                                           ("moment_Nm", row.moment_Nm, moment, 1e-15),
                                           ("cell_along_km", row.cell_along_km, 3.0, 1e-6),
                                           ("cell_down_km", row.cell_down_km, 2.0, 1e-6)]:
            if not near(got, want, tolerance):
                fail(f"built fault, row {k + 1}: {name} {got!r}, expected {want!r}")
    report = json.load(open(os.path.join(folder, "Exp_Rupture_Report.json")))["rupture"]
    total = exact_sum(os.path.join(folder, "Exp_Subfaults.csv"))
    if total != report["moment_Nm"]:
        fail(f"built fault: the moments sum to {total!r}, the report's M0 is {report['moment_Nm']!r}")
    # No hypocentre stated: the earliest subfault, the first row, stands for it.
    h = report["hypocentre"]
    if (h["from"], h["segment"]) != ("the earliest subfault", 1) or not near(h["along_strike_km"], 1.5, 1e-6) or \
            not near(h["down_dip_km"], 1.0, 1e-6):
        fail(f"built fault: the hypocentre {h}, not the first row's place (1.5, 1) km")


def srf_content(path):
    """An SRF 2.0 exchange file: its PLANE segments and its points, each with
    the line of its first field and its block (from 1)."""
    lines = open(path).read().split("\n")
    planes, points, block, i = [], [], 0, 0
    while i < len(lines):
        words = lines[i].split()
        if not words or words[0].startswith("#") or words[0] == "2.0":
            i += 1
        elif words[0] == "PLANE":
            for _ in range(int(words[1])):
                a, b = lines[i + 1].split(), lines[i + 2].split()
                planes.append(dict(elon=float(a[0]), elat=float(a[1]), nstk=int(a[2]), ndip=int(a[3]),
                                   length=float(a[4]), width=float(a[5]),
                                   strike=float(b[0]), dip=float(b[1]), top=float(b[2]), shyp=float(b[3]),
                                   dhyp=float(b[4])))
                i += 2
            i += 1
        elif words[0] == "POINTS":
            block += 1
            i += 1
        else:
            head = [float(w) for w in words]
            slip = lines[i + 1].split()
            points.append(dict(line=i + 1, block=block, lon=head[0], lat=head[1], dep=head[2], stk=head[3], dip=head[4],
                               area=head[5], tinit=head[6], vs=head[8], den=head[9], rake=float(slip[0]),
                               slip1=float(slip[1]), slip2=float(slip[3])))
            i += 2 + sum((int(slip[c]) + 5) // 6 for c in (2, 4, 6))
    return planes, points


def on_plane(plane, along, down, east_scale):
    """The point (lon, lat, depth) at along km from the start edge and down
    km from the top edge of a PLANE: from its top centre, along strike and
    down dip, on a flat Earth whose degree east is east_scale km."""
    phi, delta = math.radians(plane["strike"]), math.radians(plane["dip"])
    s = along - plane["length"] / 2
    east = s * math.sin(phi) + down * math.cos(delta) * math.cos(phi)
    north = s * math.cos(phi) - down * math.cos(delta) * math.sin(phi)
    lat = plane["elat"] + north / KM_PER_DEGREE
    lon = plane["elon"] + east / east_scale
    return lon, lat, plane["top"] + down * math.sin(delta)


def in_plane_km(plane, a, b, east_scale):
    """How far a is from b along strike and down dip of the plane, km, their
    distance across it dropped."""
    east = math.remainder(a[0] - b[0], 360.0) * east_scale
    north = (a[1] - b[1]) * KM_PER_DEGREE
    down = a[2] - b[2]
    phi, delta = math.radians(plane["strike"]), math.radians(plane["dip"])
    along = east * math.sin(phi) + north * math.cos(phi)
    dip = (east * math.cos(phi) - north * math.sin(phi)) * math.cos(delta) + down * math.sin(delta)
    return along, dip


def stated_hypocentre(model):
    """(lat, lon, depth) of an FSP's "% Loc : LAT = .. LON = .. DEP = .." line, or None."""
    for line in open(model, errors="replace"):
        if line.lstrip("% ").startswith("Loc"):
            values = dict(re.findall(r"(LAT|LON|DEP)\s*=\s*([-+0-9.eE]+)", line))
            if len(values) == 3:
                return float(values["LAT"]), float(values["LON"]), float(values["DEP"])
    return None


def check_hypocentre(name, model, h, planes, segments):
    """The report's hypocentre is the header's, placed as the SRF's PLANE of
    its segment places it (SHYP from the top centre, DHYP from the top edge),
    on a segment whose plane holds it."""
    stated = stated_hypocentre(model) if model.endswith(".fsp") else None
    if stated is None:
        if h["from"] != "the earliest subfault":
            fail(f"{name}: a hypocentre from {h['from']!r}, but the file states none")
        return
    if h["from"] != "the model" or not (near(h["lat_deg"], stated[0], 1e-9) and near(h["lon_deg"], stated[1], 1e-9)
                                        and near(h["depth_km"], stated[2], 1e-9)):
        fail(f"{name}: the hypocentre {h}, the file states {stated}")
    plane = planes[segments.index(h["segment"])]
    along, down = plane["shyp"] + plane["length"] / 2, plane["dhyp"]
    if abs(h["along_strike_km"] - along) > 1e-3 or abs(h["down_dip_km"] - down) > 1e-3:
        fail(f"{name}: the hypocentre at ({h['along_strike_km']}, {h['down_dip_km']}) km, its PLANE says ({along}, {down})")
    if not (0 <= along <= plane["length"] and 0 <= down <= plane["width"]):
        fail(f"{name}: the hypocentre is placed on segment {h['segment']}, outside its plane")


# What a model's refusal asks for: Oaxaca names a pulse known only from its paper.
MODEL_OPTIONS = {"s1999OAXACAhern.fsp": ["--shape=hann"]}


def point_mismatch(row, p):
    """The first column of a table's row that is not the SRF point p, each
    within half the last digit the SRF writes, or 1e-6 relative."""
    for column, want, half_digit in [("lon_deg", p["lon"], 5e-7), ("lat_deg", p["lat"], 5e-7),
                                     ("depth_km", p["dep"], 5e-6), ("strike_deg", p["stk"], 5e-3),
                                     ("dip_deg", p["dip"], 5e-3), ("rake_deg", p["rake"], 5e-3),
                                     ("area_m2", p["area"] * 1e-4, 1e-6 * p["area"] * 1e-4),
                                     ("onset_s", p["tinit"], 5e-7),
                                     ("slip_m", math.hypot(p["slip1"], p["slip2"]) / 100, 1e-6),
                                     ("rigidity_Pa", p["vs"] ** 2 * p["den"] / 10, 1e-5 * p["vs"] ** 2 * p["den"] / 10)]:
        if abs(row[column] - want) > half_digit * (1 + 1e-6):
            return f"{column} {row[column]!r}, the SRF's point at line {p['line']}: {want!r}"
    return None


def real_model(program, model, folder):
    name = os.path.basename(model)
    run(program, ["rupture", "--export=srf", "--report"] + MODEL_OPTIONS.get(name, []) + [model], folder)
    table = read_table(os.path.join(folder, "Exp_Subfaults.csv"), SUBFAULT_COLUMNS)
    planes, points = srf_content(os.path.join(folder, "Exp_Rupture.srf"))
    if len(table) != len(points):
        fail(f"{name}: {len(table)} rows, {len(points)} SRF points")
        return
    segments = list(dict.fromkeys(table.segment))
    # A segment is drawn on a flat Earth about its points' mean latitude, as
    # a local map is: a degree east is that much shorter there.
    east_scales = {segment: KM_PER_DEGREE * math.cos(math.radians(table.lat_deg[table.segment == segment].mean()))
                   for segment in segments}
    errors = {segment: [] for segment in segments}
    for k, p in enumerate(points):
        row = table.iloc[k]
        wrong = point_mismatch(row, p)
        if wrong:
            fail(f"{name}: row {k + 1}: {wrong}")
            return
        # Where the row's plane position lands, against where the point is;
        # its cell, a part of the PLANE's grid.
        plane = planes[segments.index(row.segment)]
        if abs(row.cell_along_km * plane["nstk"] - plane["length"]) > 1e-3 or \
                abs(row.cell_down_km * plane["ndip"] - plane["width"]) > 1e-3:
            fail(f"{name}: row {k + 1}: a cell of {row.cell_along_km} x {row.cell_down_km} km, the PLANE "
                 f"{plane['nstk']} x {plane['ndip']} cells over {plane['length']} x {plane['width']} km")
            return
        if not (0 < row.along_strike_km < plane["length"] and 0 < row.down_dip_km < plane["width"]):
            fail(f"{name}: row {k + 1} at ({row.along_strike_km}, {row.down_dip_km}) km, outside its "
                 f"{plane['length']} x {plane['width']} km plane")
        landed = on_plane(plane, row.along_strike_km, row.down_dip_km, east_scales[row.segment])
        errors[row.segment].append(in_plane_km(plane, landed, (p["lon"], p["lat"], p["dep"]), east_scales[row.segment]))
    # A point may lie off its segment's mean plane (the authors' rows are not
    # always flat): only its place on the plane is compared.  A PLANE whose
    # top edge would lie above the surface states DTOP = 0, and its points
    # lie deeper than its top by that much: there the rows' places down dip
    # are compared with one another, not with DTOP.
    worst = 0.0
    for segment, segment_errors in errors.items():
        if planes[segments.index(segment)]["top"] == 0.0:
            shift = sum(e[1] for e in segment_errors) / len(segment_errors)
            segment_errors = [(a, d - shift) for a, d in segment_errors]
        worst = max(worst, max(math.hypot(a, d) for a, d in segment_errors))
    if worst > 0.05:
        fail(f"{name}: a row's plane position lands {worst:.3f} km from its SRF point")
    report = json.load(open(os.path.join(folder, "Exp_Rupture_Report.json")))["rupture"]
    total = exact_sum(os.path.join(folder, "Exp_Subfaults.csv"))
    if total != report["moment_Nm"]:
        fail(f"{name}: the moments sum to {total!r}, the report's M0 is {report['moment_Nm']!r}")
    check_hypocentre(name, model, report["hypocentre"], planes, segments)

    run(program, ["inspect", "--report", "Exp_Rupture.srf"], folder)
    points_table = read_table(os.path.join(folder, "Exp_Inspect_Points.csv"), POINT_COLUMNS)
    if len(points_table) != len(points):
        fail(f"{name}: the inspector's table has {len(points_table)} rows, the SRF {len(points)} points")
        return
    for k, p in enumerate(points):
        row = points_table.iloc[k]
        wrong = point_mismatch(row, p)
        # The inspector reads the same digits the test does: its rigidity and
        # moment are VS^2 DEN and mu A D of them, to the table's ten digits.
        rigidity = p["vs"] ** 2 * p["den"] / 10
        moment = rigidity * p["area"] * 1e-4 * math.hypot(p["slip1"], p["slip2"]) / 100
        if not wrong and not near(row.rigidity_Pa, rigidity, 1e-9):
            wrong = f"rigidity_Pa {row.rigidity_Pa!r}, VS^2 DEN {rigidity!r}"
        if not wrong and not near(row.moment_Nm, moment, 1e-9):
            wrong = f"moment_Nm {row.moment_Nm!r}, mu A D {moment!r}"
        if (row.line, row.block) != (p["line"], p["block"]) or wrong:
            fail(f"{name}: the inspector's row {k + 1} is not the SRF's point at line {p['line']}, "
                 f"block {p['block']}: line {row.line}, block {row.block}; {wrong}")
            return
    inspected = json.load(open(os.path.join(folder, "Exp_Inspect_Report.json")))["srf"]
    total = exact_sum(os.path.join(folder, "Exp_Inspect_Points.csv"))
    if total != inspected["moment_Nm"]:
        fail(f"{name}: the inspector's moments sum to {total!r}, "
             f"its M0 is {inspected['moment_Nm']!r}")
    print(f"ok: {name}: {len(points)} subfaults, {len(planes)} segments, positions within {worst:.4f} km")


def moved_hypocentre(program, model):
    """The 4-segment model with its hypocentre moved onto a row of its third
    segment: the report places it on segment 3, at that row's place."""
    if not os.path.isfile(model):
        return
    text = open(model, errors="replace").read()
    # The rows of segment 3 follow its third column line; take its first row.
    blocks = re.split(r"\n%\s*LAT\s+LON[^\n]*\n(?:%[^\n]*\n)*", text)
    row = blocks[3].lstrip().split("\n")[0].split()
    lat, lon, depth = row[0], row[1], row[4]
    moved = re.sub(r"(% Loc\s*:\s*LAT\s*=\s*)\S+(\s+LON\s*=\s*)\S+(\s+DEP\s*=\s*)\S+",
                   lambda m: m.group(1) + lat + m.group(2) + lon + m.group(3) + depth, text, count=1)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "moved.fsp"), "w") as f:
            f.write(moved)
        run(program, ["rupture", "--export=srf", "--report", "moved.fsp"], folder)
        h = json.load(open(os.path.join(folder, "Exp_Rupture_Report.json")))["rupture"]["hypocentre"]
        table = read_table(os.path.join(folder, "Exp_Subfaults.csv"), SUBFAULT_COLUMNS)
        third = table[(table.segment == 3) & (table.lat_deg == float(lat)) & (table.lon_deg == float(lon))]
        if h["segment"] != 3 or len(third) != 1 or abs(h["along_strike_km"] - third.along_strike_km.iloc[0]) > 0.01 or \
                abs(h["down_dip_km"] - third.down_dip_km.iloc[0]) > 0.01:
            fail(f"a hypocentre moved to segment 3's row at {lat}, {lon}, {depth} km: placed at {h}")
        else:
            print(f"ok: a hypocentre moved onto segment 3 is placed there")


def main():
    program, shared = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        built_fault(program, folder)
    models = os.path.join(shared, "real-models")
    if not os.path.isdir(models):
        print(f"SKIPPED: the real models: {models} is absent")
    else:
        for name in sorted(os.listdir(models)):
            if name.endswith((".fsp", ".param")):
                with tempfile.TemporaryDirectory() as folder:
                    real_model(program, os.path.join(models, name), folder)
        moved_hypocentre(program, os.path.join(models, "multi_segment_inversion.fsp"))
    print("FAILED" if failures else "ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
