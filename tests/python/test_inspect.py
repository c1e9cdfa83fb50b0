"""expslipv.inspect against the command, for every file of
../shared/real-srf and a binary SRF the program writes: findings, verdicts,
points, moment rate and M0 as the command's report and files give them; the
malformed files raise InputError at the command's lines."""
import glob
import json
import os
import re

import numpy
import pandas
import pytest

import expslipv
from printed import as_g10

MALFORMED = {"bad_float.srf", "bad_int.srf", "bad_plane.srf"}


def srf_files():
    folder = os.environ.get("EXPSLIPV_SHARED", "")
    return sorted(glob.glob(os.path.join(folder, "real-srf", "*.srf")))


def compare(inspection, folder):
    with open(os.path.join(folder, "Exp_Inspect_Report.json")) as f:
        report = json.load(f)
    assert inspection.report == report
    figures = report["srf"]
    assert inspection.findings == figures["findings"]
    assert inspection.verdicts == {r["reader"]: r for r in figures["readers"]}
    assert (inspection.m0, inspection.mw) == (figures["moment_Nm"], figures["mw"])
    points = pandas.read_csv(os.path.join(folder, "Exp_Inspect_Points.csv"), float_precision="round_trip")
    assert list(inspection.points.columns) == list(points.columns) and len(inspection.points) == len(points)
    for column in points.columns:
        mine = inspection.points[column].to_numpy()
        exact = column in ("line", "block", "moment_Nm")
        expected = points[column].to_numpy()
        assert (mine == expected).all() if exact else (numpy.array([as_g10(v) for v in mine]) == expected).all(), column
    rate = pandas.read_csv(os.path.join(folder, "Exp_Inspect_MomentRate.csv"), float_precision="round_trip")
    for column, values in zip(rate.columns, (inspection.time, inspection.rate, inspection.moment)):
        assert (numpy.array([as_g10(v) for v in values]) == rate[column].to_numpy()).all(), column


@pytest.mark.parametrize("path", srf_files(), ids=[os.path.basename(p) for p in srf_files()])
def test_real_srf(path, run, shared, tmp_path):
    done = run(["inspect", "--report", "--no-pause", f"--output-dir={tmp_path}", path], check=False)
    if os.path.basename(path) in MALFORMED:
        assert done.returncode == 65
        message = done.stderr.strip().removeprefix("exp-slipv: ")
        line = int(re.match(re.escape(path) + r":(\d+): ", message)[1])
        with pytest.raises(expslipv.InputError) as raised:
            expslipv.inspect(path)
        assert (str(raised.value), raised.value.path, raised.value.line) == (message, path, line)
        return
    assert done.returncode == 0, done.stderr
    inspection = expslipv.inspect(path)
    compare(inspection, tmp_path)
    # The transcript's lines between the file's name and the files' names.
    lines = done.stdout.splitlines()
    assert inspection.lines == lines[3:3 + len(inspection.lines)]


def test_binary_srf(run, tmp_path):
    """SW4's binary SRF, read back through the program's helper."""
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "model.csv")
    expslipv.rupture(example, export=["srf-hdf5"], shape="hann", duration=0.5, output_dir=tmp_path)
    path = str(tmp_path / "Exp_Rupture_sw4.h5")
    assert os.path.exists(path), os.listdir(tmp_path)
    run(["inspect", "--report", "--no-pause", f"--output-dir={tmp_path}", path])
    inspection = expslipv.inspect(path)
    assert inspection.binary
    compare(inspection, tmp_path)


def test_nrf_needs_its_projection(run, tmp_path):
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "model.csv")
    expslipv.rupture(example, export=["nrf"], projection="EPSG:3857", output_dir=tmp_path)
    path = str(tmp_path / "Exp_Rupture.nrf")
    assert os.path.exists(path), os.listdir(tmp_path)
    with pytest.raises(ValueError, match="projection"):
        expslipv.inspect(path)
    assert expslipv.inspect(path, projection="EPSG:3857").m0 > 0


@pytest.mark.parametrize("content,words", [
    (b"", "no SRF here"),
    (b"2.0\nPLANE x\n", "PLANE"),
    (b"\x89HDF\r\n\x1a\n" + bytes(200), ""),
])
def test_damaged_files_are_input_errors(content, words, run, tmp_path):
    path = tmp_path / "damaged.srf"
    path.write_bytes(content)
    done = run(["inspect", "--no-pause", f"--output-dir={tmp_path}", str(path)], check=False)
    assert done.returncode == 65
    with pytest.raises(expslipv.InputError, match=words) as raised:
        expslipv.inspect(path)
    assert done.stderr.strip() == f"exp-slipv: {raised.value}"
