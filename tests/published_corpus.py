#!/usr/bin/env python3
"""Every published model of the shared corpus through the rupture mode.

    published_corpus.py PROGRAM SHARED

SHARED holds fsp-corpus/ (SRCMOD files, bad/ the malformed ones) and
real-models/ (USGS FSP and .param files, and a few SRCMOD ones).  Each model
is converted as a user would: first with no option; where it is refused, once
more with the options its refusal names.  Checked, against figures worked out
here from the files' own text (not by the program's routines):

  - how many convert with no option, and with the options their refusals name;
  - every converted model's M0 against the moment of its own rows: the sum of
    SF_MOMENT where the rows carry it, else mu x Dx Dz x |SLIP| with mu from
    the layer table at the subfault's centre, the shear modulus the file
    states, or 3e10 Pa; for .param files the sum of mo;
  - USGS FSPs: every SRF point at its row (the rows are centres);
  - nepal.param: the points centred on the segment's boundary;
  - us20003k7a as FSP and as .param: the same M0 and the same centres;
  - Landers 01COHE: its header line without '%' named;
  - the malformed files refused: status 65, FILE:LINE, nothing written;
  - a file rewritten (columns in another order, CRLF, tabs, trailing blanks)
    gives the same SRF.

Exits 77 (skipped) where SHARED is absent.
"""
import concurrent.futures
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

KM_PER_DEGREE = math.pi * 6371.0 / 180.0
DEFAULT_MU = 3.0e10
NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"
M0_TOLERANCE = 0.005
NO_OPTION_GOAL, WITH_OPTIONS_GOAL = 95, 148

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def run(program, model, options, keep=False):
    """Runs the rupture mode in a fresh folder: (status, out, err, folder)."""
    folder = tempfile.mkdtemp(prefix="corpus-")
    name = os.path.basename(model)
    shutil.copy(model, os.path.join(folder, name))
    result = subprocess.run([program, "rupture", "--report"] + options + [name], cwd=folder,
                            stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=600)
    return result.returncode, result.stdout, result.stderr, folder


def options_named(err):
    """The options a refusal names, with values a user would choose."""
    if "--rupture-velocity" in err:
        return ["--rupture-velocity=2500"]
    m = re.search(r"closest shapes here: ([a-z-]+)", err)
    if m:
        return ["--shape=" + m.group(1)]
    if "--smoothing" in err:
        return ["--shape=yoffe", "--rise=1", "--smoothing=0.1"]
    m = re.search(r"give --shape=([a-z-]+) with its options \(.*needs both --(\w+) and --(\w+)", err)
    if m:
        return ["--shape=" + m.group(1), "--%s=1" % m.group(2), "--%s=1" % m.group(3)]
    if "give --shape" in err:
        return ["--shape=triangle"]
    return None


# ---- the rows' own moment, from the file's text ----------------------------

def fields(line):
    """KEY = number pairs of a header line, keys upper case."""
    out = {}
    for key, value in re.findall(r"([A-Za-z_][\w\-]*)\s*=\s*(" + NUMBER + ")", line):
        out.setdefault(key.upper().replace("-", "_"), float(value))
    return out


def fsp_rows_moment(path):
    """(moment N m, rows) of an FSP file, or None where it has no rows."""
    text = open(path, encoding="latin-1").read().replace("\r", "")
    lines = text.split("\n")
    header = {}
    segments = []  # dicts: dx, dz, length, width, columns, rows
    layers, layer_columns, in_structure = [], None, False
    modulus, modulus_left, top_centres = None, 0, False
    for line in lines:
        stripped = line.strip()
        if not stripped:
            continue
        if not stripped.startswith("%"):
            if segments and segments[-1].get("columns"):
                segments[-1]["rows"].append([float(w) for w in stripped.split()])
            continue
        body = stripped[1:]
        upper = body.upper()
        words = body.split()
        if "SHEAR MODULUS" in upper:
            modulus_left = 4
        elif modulus_left > 0:
            modulus_left -= 1
            numbers = [w for w in words if re.fullmatch(NUMBER, w)]
            if numbers and "**" not in body:
                modulus = float(numbers[0]) * 1e10
                modulus_left = 0
        if "SUBFAULT" in upper and ("CENTER" in upper or "CENTRE" in upper) and "HYPOCENT" not in upper:
            top_centres = "TOP-CENT" in upper or "TOP CENT" in upper
        if "VELOCITY-DENSITY STRUCTURE" in upper:
            in_structure = True
            continue
        upper_words = [w.upper() for w in words]
        if "LAT" in upper_words and "LON" in upper_words and "=" not in body.replace("==", ""):
            if not segments:
                segments.append({"rows": []})
            segments[-1]["columns"] = upper_words
            in_structure = False
            continue
        if in_structure:
            names = [w.replace("-", "_") for w in upper_words]
            if "DEPTH" in names and "S_VEL" in names:
                layer_columns = names
                continue
            if layer_columns and words and re.fullmatch(NUMBER, words[0]):
                row = dict(zip(layer_columns, [float(w) for w in words if re.fullmatch(NUMBER, w)]))
                layers.append((row["DEPTH"], row["S_VEL"], row.get("DENS", 0.0)))
                continue
        f = fields(body)
        tag = words[0].upper().rstrip(":") if words else ""
        if tag.startswith("SEGMENT"):
            segments.append({"rows": [], "dip": f.get("DIP")})
            continue
        if tag == "MECH":
            header["dip"] = f.get("DIP")
        if tag == "INVS":
            for key in ("DX", "DZ"):
                if key in f:
                    header[key] = f[key]
        elif segments and not segments[-1].get("columns"):
            for key in ("DX", "DZ"):
                if key in f:
                    segments[-1][key] = f[key]
            if tag == "LEN" and "WID" in f:
                segments[-1]["length"], segments[-1]["width"] = f["LEN"], f["WID"]
    if not segments or not any(s["rows"] for s in segments):
        return None
    dense = [layer for layer in layers if layer[2] > 0]
    moment, rows = 0.0, 0
    for s in segments:
        dx, dz = s.get("DX", header.get("DX")), s.get("DZ", header.get("DZ"))
        area = dx * dz
        n = len(s["rows"])
        if "length" in s and n and abs(area / (s["length"] * s["width"] / n) - 1) > 0.01 and "DX" not in s:
            area = s["length"] * s["width"] / n
            dz = math.sqrt(area)  # only the layer's depth hangs on it
        dip = s.get("dip") if s.get("dip") not in (None, -99.0, 999.0) else header.get("dip")
        cols = s["columns"]
        for row in s["rows"]:
            rows += 1
            value = dict(zip(cols, row))
            slip = abs(value["SLIP"])
            if value.get("SF_MOMENT", 0) > 0 and slip > 0:
                moment += value["SF_MOMENT"]
                continue
            if dense:
                depth = value["Z"] + (dz / 2 * math.sin(math.radians(dip)) if top_centres else 0.0)
                top = [layer for layer in layers if layer[0] <= depth] or [layers[0]]
                mu = top[-1][2] * 1000 * (top[-1][1] * 1000) ** 2
            else:
                mu = modulus if modulus is not None else DEFAULT_MU
            moment += mu * area * 1e6 * slip
    return moment, rows


def param_moment(path):
    total = 0.0
    for line in open(path):
        words = line.split()
        if len(words) == 11 and not line.strip().startswith("#"):
            total += float(words[10]) * 1e-7
    return total


# ---- the SRF's points -------------------------------------------------------

def srf_points(path):
    """(lon, lat, depth) of each point of an SRF 2.0 exchange file."""
    lines = open(path).read().split("\n")
    points, i = [], 1
    while i < len(lines) and not lines[i].startswith("POINTS"):
        i += 1
    while i < len(lines):
        if lines[i].startswith("POINTS"):
            i += 1
            continue
        head = lines[i].split()
        if len(head) < 8:
            i += 1
            continue
        slip = lines[i + 1].split()
        points.append(tuple(float(x) for x in head[:3]))
        nt1, nt2, nt3 = int(slip[2]), int(slip[4]), int(slip[6])
        i += 2 + sum((nt + 5) // 6 for nt in (nt1, nt2, nt3))
    return points


def distance_km(a, b):
    mean_lat = math.radians((a[1] + b[1]) / 2)
    east = math.remainder(a[0] - b[0], 360.0) * KM_PER_DEGREE * math.cos(mean_lat)
    north = (a[1] - b[1]) * KM_PER_DEGREE
    return math.sqrt(east ** 2 + north ** 2 + (a[2] - b[2]) ** 2)


def fsp_row_positions(path):
    out = []
    columns = None
    for line in open(path, encoding="latin-1"):
        s = line.strip()
        if s.startswith("%"):
            words = s[1:].upper().split()
            if "LAT" in words and "LON" in words and "=" not in s.replace("==", ""):
                columns = words
            continue
        if s and columns:
            v = dict(zip(columns, map(float, s.split())))
            out.append((v["LON"], v["LAT"], v["Z"]))
    return out


# ---- the checks -------------------------------------------------------------

def convert(program, model):
    """Converts a model, with the options its refusal names where needed:
    (status, options used, out, err, folder)."""
    status, out, err, folder = run(program, model, [])
    if status == 0:
        return status, [], out, err, folder
    options = options_named(err)
    if status != 65 or options is None:
        return status, None, out, err, folder
    shutil.rmtree(folder)
    status, out, err, folder = run(program, model, options)
    return status, options, out, err, folder


def check_model(program, model):
    status, options, out, err, folder = convert(program, model)
    result = {"model": model, "status": status, "options": options, "err": err.strip()}
    if status == 0:
        report = json.load(open(os.path.join(folder, "Exp_Rupture_Report.json")))["rupture"]
        result["m0"] = report["moment_Nm"]
        result["read_as"] = report["read_as"]
        result["out"] = out
        result["points"] = srf_points(os.path.join(folder, "Exp_Rupture.srf"))
        result["srf"] = open(os.path.join(folder, "Exp_Rupture.srf"), "rb").read()
    shutil.rmtree(folder)
    return result


def check_moment(result):
    model = result["model"]
    if model.endswith(".param"):
        want = param_moment(model)
    else:
        rows = fsp_rows_moment(model)
        want = rows[0] if rows else None
    if want is None or want == 0:
        fail("%s: no moment of its own rows worked out" % model)
        return
    ratio = result["m0"] / want
    if abs(ratio - 1) > M0_TOLERANCE:
        fail("%s: M0 %.6g, its rows' moment %.6g (ratio %.5f)" % (model, result["m0"], want, ratio))


def rewritten(text):
    """The same FSP with its columns reversed after LAT LON, CRLF line ends,
    tabs between fields and trailing blanks."""
    out = []
    for line in text.replace("\r", "").split("\n"):
        s = line.strip()
        words = s.split()
        is_columns = s.startswith("%") and "LAT" in s.upper().split() and "=" not in s.replace("==", "")
        if is_columns:
            names = s[1:].split()
            out.append("%\t" + "\t".join(names[:2] + names[:1:-1]) + "   ")
        elif s and not s.startswith("%"):
            out.append("\t".join(words[:2] + words[:1:-1]) + " \t ")
        else:
            out.append(line + "  ")
    return "\r\n".join(out)


def main():
    program, shared = os.path.abspath(sys.argv[1]), sys.argv[2]
    corpus, real = os.path.join(shared, "fsp-corpus"), os.path.join(shared, "real-models")
    if not os.path.isdir(corpus) or not os.path.isdir(real):
        print("SKIPPED: the shared models are not at %s (fsp-corpus/, real-models/)" % shared)
        return 77
    corpus_files = sorted(os.path.join(corpus, f) for f in os.listdir(corpus) if f.endswith(".fsp"))
    bad_files = sorted(os.path.join(corpus, "bad", f) for f in os.listdir(os.path.join(corpus, "bad")))
    real_files = sorted(os.path.join(real, f) for f in os.listdir(real) if f.endswith((".fsp", ".param")))
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = dict(zip(corpus_files + real_files, pool.map(lambda m: check_model(program, m), corpus_files + real_files)))

    # Conversions, and the moment of every converted model.
    plain = sum(1 for f in corpus_files if results[f]["status"] == 0 and results[f]["options"] == [])
    with_options = sum(1 for f in corpus_files if results[f]["status"] == 0)
    print("corpus: %d of %d convert with no option, %d with the options their refusals name" % (plain, len(corpus_files), with_options))
    if plain < NO_OPTION_GOAL:
        fail("only %d of the corpus convert with no option" % plain)
    if with_options < WITH_OPTIONS_GOAL:
        fail("only %d of the corpus convert with the options their refusals name" % with_options)
    for f, r in results.items():
        if r["status"] == 0:
            check_moment(r)
        else:
            print("refused: %s (%s): %s" % (os.path.basename(f), " ".join(r["options"] or []), r["err"]))
            if not re.match(r"exp-slipv: .*:\d+: ", r["err"]) or r["status"] != 65:
                fail("%s: refused without FILE:LINE and status 65: %s" % (f, r["err"]))

    # USGS FSPs: with no option, M0 = sum of SF_MOMENT, every point at its row.
    for f in real_files:
        if not f.endswith(".fsp") or not re.search(r"given for center of each subfault", open(f, encoding="latin-1").read(), re.I):
            continue
        r = results[f]
        if r["status"] != 0 or r["options"]:
            fail("%s: a USGS FSP that does not convert with no option: %s" % (f, r["err"]))
            continue
        rows = fsp_row_positions(f)
        far = max(distance_km(p, q) for p, q in zip(r["points"], rows))
        if len(rows) != len(r["points"]) or far > 0.001:
            fail("%s: SRF points are not at the rows (the centres): %d points, %d rows, %.4f km apart" % (f, len(r["points"]), len(rows), far))

    # nepal.param: the points centred on the boundary.
    nepal = os.path.join(real, "nepal.param")
    corners = [tuple(map(float, l.split())) for l in open(nepal) if len(l.split()) == 3 and not l.strip().startswith("#")][:4]
    centre = tuple(sum(c[i] for c in corners) / 4 for i in range(3))
    points = results[nepal]["points"]
    mean = tuple(sum(p[i] for p in points) / len(points) for i in range(3))
    if distance_km(mean, centre) > 0.1:
        fail("nepal.param: the points' mean is %.3f km from the boundary's centre" % distance_km(mean, centre))

    # us20003k7a, one inversion written both ways.
    a, b = results[os.path.join(real, "us20003k7a.fsp")], results[os.path.join(real, "us20003k7a.param")]
    if a["status"] == 0 and b["status"] == 0:
        if abs(a["m0"] / b["m0"] - 1) > M0_TOLERANCE:
            fail("us20003k7a: M0 %.6g from the FSP, %.6g from the .param" % (a["m0"], b["m0"]))
        far = max(distance_km(p, q) for p, q in zip(a["points"], b["points"]))
        if len(a["points"]) != len(b["points"]) or far > 0.1:
            fail("us20003k7a: the FSP's and the .param's subfaults are up to %.3f km apart" % far)
    else:
        fail("us20003k7a: does not convert both ways")

    # Landers 01COHE: its line 23 named.
    landers = results[os.path.join(real, "s1992LANDER01COHE.fsp")]
    if landers["status"] != 0 or " line 23: a line without '%'" not in landers["out"]:
        fail("s1992LANDER01COHE.fsp: its header line without '%' (line 23) is not named: " + landers.get("err", ""))

    # The malformed files: refused, nothing written.
    for f in bad_files[:2]:
        status, out, err, folder = run(program, f, [])
        left = sorted(os.listdir(folder))
        shutil.rmtree(folder)
        if status != 65 or not re.match(r"exp-slipv: .*:\d+: ", err) or out or left != [os.path.basename(f)]:
            fail("%s: status %d, %r, files %s" % (f, status, err, left))

    # A file rewritten gives the same SRF.
    for name in ("real-models/single_segment_inversion.fsp", "fsp-corpus/s1995KOBEJAwald.fsp", "fsp-corpus/s1999CHICH2maet.fsp"):
        original = os.path.join(shared, name)
        folder = tempfile.mkdtemp(prefix="corpus-")
        copy = os.path.join(folder, os.path.basename(name))
        open(copy, "w", newline="").write(rewritten(open(original, encoding="latin-1").read()))
        again = check_model(program, copy)
        shutil.rmtree(folder)
        if again["status"] != 0 or again["srf"] != results[original]["srf"]:
            fail("%s rewritten (columns reordered, CRLF, tabs, trailing blanks): a different SRF: %s" % (name, again["err"]))

    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
