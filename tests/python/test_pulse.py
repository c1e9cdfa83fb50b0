"""expslipv.pulse against the command's own files: every shape with its
defaults and the run without arguments, value by value against the printed
digits of Exp_Slip.csv and Exp_Amp.csv, and the report against
Exp_Report.json."""
import json
import os

import numpy
import pytest

import expslipv
from printed import agrees

# Every shape, with the parameters it cannot do without.
SHAPES = [
    ("brune", {}), ("smoothed-brune", {}), ("boxcar", {}), ("triangle", {}), ("half-sine", {}), ("hann", {}),
    ("liu", {}), ("gaussian", {}), ("yoffe", {"rise": 0.8, "smoothing": 0.1}),
    ("asymmetric-cosine", {"rise": 0.3, "fall": 0.7}),
]


def columns(path):
    with open(path) as f:
        next(f)
        return list(zip(*(line.rstrip("\n").split(",") for line in f)))


def check_columns(path, arrays):
    """Every printed field agrees with its value: the first that does not is
    named."""
    printed = columns(path)
    assert len(printed) == len(arrays)
    for number, (texts, values) in enumerate(zip(printed, arrays)):
        assert len(texts) == len(values), f"{path} column {number}: {len(texts)} rows, the module {len(values)}"
        for row, (text, value) in enumerate(zip(texts, values)):
            assert agrees(text, value), f"{os.path.basename(path)} row {row + 2} column {number + 1}: '{text}', the module {value!r}"


def check_pulse(pulse, folder):
    check_columns(os.path.join(folder, "Exp_Slip.csv"), [pulse.time, pulse.slip_rate, pulse.slip, pulse.acceleration])
    check_columns(os.path.join(folder, "Exp_Amp.csv"),
                  [pulse.frequency, pulse.amplitude, pulse.acceleration_amplitude, pulse.closed_amplitude,
                   pulse.closed_acceleration_amplitude])


@pytest.mark.parametrize("shape,options", SHAPES, ids=[s for s, _ in SHAPES])
def test_shape_with_defaults(shape, options, run, tmp_path):
    words = [f"--shape={shape}"] + [f"--{k}={v}" for k, v in options.items()]
    run(words + ["--report", "--no-pause", f"--output-dir={tmp_path}"])
    pulse = expslipv.pulse(shape, **options)
    check_pulse(pulse, tmp_path)
    with open(tmp_path / "Exp_Report.json") as f:
        assert pulse.report == json.load(f)
    assert pulse.shape == shape


def test_run_without_arguments(run, tmp_path):
    """The module's pulse() is the run without arguments: tau 1 s, 8192
    samples 0.01 s apart."""
    run([], cwd=tmp_path)
    pulse = expslipv.pulse()
    assert (pulse.dt, pulse.samples, pulse.parameters) == (0.01, 8192, {"tau": 1.0})
    check_pulse(pulse, tmp_path)
    # The Brune pulse's closed form, worked out here.
    t = pulse.time
    assert numpy.allclose(pulse.slip_rate, t * numpy.exp(-t), rtol=1e-15, atol=0)
    f = numpy.array([0.0, 0.1, 3.0])
    assert numpy.allclose(pulse.spectrum(f), 1.0 / (1.0 + 2j * numpy.pi * f) ** 2, rtol=1e-14)
    assert pulse.header == {"delta": 0.01, "npts": 8192, "starttime": 0}


def test_options_and_exports(run, tmp_path):
    """Options as keywords, a list as the command's commas, and output_dir
    writing the command's files."""
    options = dict(shape="hann", duration=0.5, dt=0.005, samples=1000, export=["sac", "sw4"], fmax=5, report=True)
    pulse = expslipv.pulse(output_dir=tmp_path, **options)
    assert sorted(os.listdir(tmp_path)) == sorted(
        ["Exp_Slip.csv", "Exp_Amp.csv", "Exp_Report.json"] + [n for n in os.listdir(tmp_path) if n.startswith("Exp_STF")])
    check_pulse(pulse, tmp_path)
    with open(tmp_path / "Exp_Report.json") as f:
        assert pulse.report == json.load(f)
    assert pulse.report["exports"]


@pytest.mark.parametrize("options,error,words", [
    (dict(tau=-1), ValueError, "--tau"),
    (dict(tau="x"), ValueError, "'x'"),
    (dict(shape="nonesuch"), ValueError, "nonesuch"),
    (dict(colour="red"), ValueError, "colour"),
    (dict(samples=1), ValueError, "--samples"),
    (dict(tau=object()), TypeError, "tau="),
    (dict(report=1.5j), TypeError, "report="),
])
def test_bad_arguments(options, error, words):
    with pytest.raises(error, match=words):
        expslipv.pulse(**options)


def test_arrays_are_their_own():
    """The arrays own their memory and outlive the call: no copy was taken,
    and none is needed."""
    pulse = expslipv.pulse(samples=64)
    rate = pulse.slip_rate
    del pulse
    assert rate.dtype == numpy.float64 and rate.flags["C_CONTIGUOUS"] and rate.base is not None
    assert rate[1] == 0.01 * numpy.exp(-0.01)
