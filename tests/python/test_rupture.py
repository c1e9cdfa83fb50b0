"""expslipv.read_model and expslipv.rupture against the command's files, for
every model of ../shared/real-models and twenty of the corpus: the subfaults
column by column against Exp_Subfaults.csv, the moment rate against
Exp_MomentRate.csv, M0 and Mw against the report; a model the command
refuses raises InputError with its line."""
import glob
import json
import os
import re

import numpy
import pandas
import pytest

import expslipv
from printed import as_g10

# Options a model cannot be read without: its tanhyp pulse has no closed
# form here.
MODEL_OPTIONS = {"s1999OAXACAhern.fsp": {"shape": "hann"}}
CORPUS_SAMPLE = 20


def models():
    folder = os.environ.get("EXPSLIPV_SHARED", "")
    real = sorted(glob.glob(os.path.join(folder, "real-models", "*.fsp")) + glob.glob(os.path.join(folder, "real-models", "*.param")))
    corpus = sorted(glob.glob(os.path.join(folder, "fsp-corpus", "*.fsp")))
    step = max(1, len(corpus) // CORPUS_SAMPLE)
    return real + corpus[::step][:CORPUS_SAMPLE]


def words(options):
    return [f"--{k.replace('_', '-')}={v}" for k, v in options.items()]


def check_subfaults(model, path):
    table = pandas.read_csv(path, dtype={"segment": "int64"}, float_precision="round_trip")
    assert list(model.subfaults.columns) == list(table.columns)
    assert len(model.subfaults) == len(table)
    for column in table.columns:
        mine = model.subfaults[column].to_numpy()
        if column == "segment":
            assert (mine == table[column].to_numpy()).all()
        elif column == "moment_Nm":  # printed to the last bit
            assert (mine == table[column].to_numpy()).all(), column
        else:  # printed as %.10g
            rounded = numpy.array([as_g10(v) for v in mine])
            differ = numpy.flatnonzero(rounded != table[column].to_numpy())
            assert differ.size == 0, f"{column} row {differ[:1] + 2}: {mine[differ[:1]]} against {table[column].to_numpy()[differ[:1]]}"


def check_moment_rate(rupture, path):
    table = pandas.read_csv(path, float_precision="round_trip")
    assert len(table) == len(rupture.time)
    for column, values in zip(table.columns, (rupture.time, rupture.rate, rupture.moment)):
        rounded = numpy.array([as_g10(v) for v in values])
        assert (rounded == table[column].to_numpy()).all(), column


@pytest.mark.parametrize("path", models(), ids=[os.path.basename(p) for p in models()])
def test_model_against_the_command(path, run, shared, tmp_path):
    options = MODEL_OPTIONS.get(os.path.basename(path), {})
    done = run(["rupture"] + words(options) + ["--report", "--no-pause", f"--output-dir={tmp_path}", path], check=False)
    if done.returncode == 65:
        # Refused: the same line, as InputError.
        message = done.stderr.strip().splitlines()[-1].removeprefix("exp-slipv: ")
        with pytest.raises(expslipv.InputError) as raised:
            expslipv.read_model(path, **options)
        assert str(raised.value) == message
        where = re.match(r"(.*?):(\d+): ", message)
        assert (raised.value.path, raised.value.line) == ((where[1], int(where[2])) if where else (path, 0))
        return
    assert done.returncode == 0, done.stderr
    model = expslipv.read_model(path, **options)
    check_subfaults(model, tmp_path / "Exp_Subfaults.csv")
    rupture = expslipv.rupture(model)
    check_moment_rate(rupture, tmp_path / "Exp_MomentRate.csv")
    with open(tmp_path / "Exp_Rupture_Report.json") as f:
        report = json.load(f)
    assert rupture.report == report
    assert model.hypocentre == report["rupture"]["hypocentre"]
    assert (rupture.m0, rupture.mw) == (report["rupture"]["moment_Nm"], report["rupture"]["mw"])
    # The warnings the command gave on standard error.
    given = [line.removeprefix("exp-slipv: warning: ") for line in done.stderr.splitlines() if "warning: " in line]
    assert model.warnings == given
    # The rate integrates to the moment the record releases: to 1e-9 where
    # every pulse ends within the record (the real models' pulses); a corpus
    # model that states no pulse takes the Brune pulse, which never ends,
    # and whose record is cut where 1 - s < 1e-5, as its SRF samples are.
    released = numpy.trapz(rupture.rate, dx=rupture.dt)
    endless = "fsp-corpus" in path
    assert abs(released - rupture.moment[-1]) <= (1.1e-5 if endless else 1e-9) * rupture.moment[-1]
    # The subfaults' moments, summed in order, are M0 to the bit.
    assert sum(model.subfaults["moment_Nm"].tolist()) == rupture.m0


def test_files_only_where_asked(run, tmp_path):
    """No files without output_dir; with it, the layouts asked, as the
    command writes them."""
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "model.csv")
    os.chdir(tmp_path)
    rupture = expslipv.rupture(example, export=["srf", "srf-sw4"], shape="hann", duration=0.5)
    assert os.listdir(tmp_path) == []
    (tmp_path / "command").mkdir()  # the module makes its own
    expslipv.rupture(example, export=["srf", "srf-sw4"], shape="hann", duration=0.5, report=True, output_dir=tmp_path / "module")
    run(["rupture", "--export=srf,srf-sw4", "--shape=hann", "--duration=0.5", "--report", "--no-pause",
         f"--output-dir={tmp_path / 'command'}", example])
    names = sorted(os.listdir(tmp_path / "command"))
    assert sorted(os.listdir(tmp_path / "module")) == names
    for name in names:
        mine = (tmp_path / "module" / name).read_bytes()
        theirs = (tmp_path / "command" / name).read_bytes()
        if name.endswith(".srf"):  # the provenance line names the command as typed
            mine, theirs = (re.sub(rb"# command: .*\n", b"", b) for b in (mine, theirs))
        assert mine == theirs, name
    assert rupture.m0 == 1.5e17 * 1.0


def test_a_model_object_takes_no_more_options():
    example = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "model.csv")
    with pytest.raises(TypeError, match="read_model"):
        expslipv.rupture(expslipv.read_model(example), dt=0.1)


@pytest.mark.parametrize("content,line,words", [
    ("lon_deg,lat_deg\n1,2\n", 1, "column"),
    ("lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n10,20,5,30,60,45,1e6,abc,0\n", 2, "abc"),
])
def test_refused_table(content, line, words, run, tmp_path):
    path = tmp_path / "model.csv"
    path.write_text(content)
    done = run(["rupture", "--no-pause", f"--output-dir={tmp_path}", str(path)], check=False)
    with pytest.raises(expslipv.InputError, match=words) as raised:
        expslipv.read_model(path)
    assert isinstance(raised.value, ValueError)
    assert done.returncode == 65 and done.stderr.strip() == f"exp-slipv: {raised.value}"
    assert (raised.value.path, raised.value.line) == (str(path), line)


def test_unreadable_file_is_oserror(tmp_path):
    with pytest.raises(OSError, match="cannot open"):
        expslipv.read_model(tmp_path / "absent.csv")
    with pytest.raises(OSError):
        expslipv.read_model(tmp_path)
