"""exp-slipv from Python: slip-velocity pulses, rupture models, their
moment rates and the inspection of SRF files, as numpy arrays, pandas
tables and dicts.

Every value comes from the same compiled parts as the command line's
files: the options are the command's (``tau=0.5`` is ``--tau=0.5``,
``export=["srf", "srf-sw4"]`` is ``--export=srf,srf-sw4``, ``report=True``
is ``--report``), checked by its own parser.  Files are written only where
``output_dir`` is given, by the program itself.

    >>> import expslipv
    >>> p = expslipv.pulse(shape="hann", duration=0.5, dt=0.005)
    >>> r = expslipv.rupture("examples/model.csv")
    >>> r.m0, r.mw

A refused file raises ``InputError`` (a ``ValueError``) with the command's
``FILE:LINE: what``; a bad option ``ValueError`` or ``TypeError``; Ctrl-C
stops long work with ``KeyboardInterrupt``.
"""

import json
import os

import numpy
import pandas

from . import _command
from . import _expslipv as _compiled
from ._errors import InputError

__all__ = ["pulse", "read_model", "rupture", "inspect", "InputError", "Pulse", "Model", "Rupture", "Inspection"]

# The helper for the binary formats is found beside the program.
try:
    _compiled._set_program_folder(os.path.dirname(_command.program()))
except OSError:
    pass


class Pulse:
    """A sampled slip-velocity pulse of unit slip.

    Attributes (float64 arrays): ``time``, ``slip_rate``, ``slip``,
    ``acceleration`` (the columns of Exp_Slip.csv); ``frequency`` (Hz),
    ``amplitude`` and ``acceleration_amplitude`` (the sampled spectra),
    ``closed_amplitude`` and ``closed_acceleration_amplitude`` (the closed
    forms; the columns of Exp_Amp.csv).  ``dt``, ``samples``, ``shape`` and
    ``parameters`` describe it; ``header`` is a dict ObsPy's
    ``Trace(data, header=...)`` takes; ``report`` the figures of
    Exp_Report.json; ``spectrum(f)`` the closed form V at any frequencies.
    """

    def __init__(self, values):
        for name in ("time", "slip_rate", "slip", "acceleration", "frequency", "amplitude", "acceleration_amplitude",
                     "closed_amplitude", "closed_acceleration_amplitude", "dt", "samples", "shape", "parameters"):
            setattr(self, name, values[name])
        self._report_json = values["report_json"]
        self._spectrum = values["spectrum"]
        self._report = None

    @property
    def header(self):
        """delta, npts and starttime 0: ObsPy's Trace(data, header=...)."""
        return {"delta": self.dt, "npts": self.samples, "starttime": 0}

    @property
    def report(self):
        """How faithful the samples are: the figures of Exp_Report.json."""
        if self._report is None:
            self._report = json.loads(self._report_json())
        return self._report

    def spectrum(self, frequencies):
        """The closed form V(f), complex, at frequencies in Hz."""
        return self._spectrum(numpy.asarray(frequencies, dtype=float))

    def to_dataframe(self):
        """The histories as a DataFrame with Exp_Slip.csv's columns."""
        return pandas.DataFrame({"time(s)": self.time, "velocity": self.slip_rate, "displacement": self.slip,
                                 "acceleration": self.acceleration})

    def __repr__(self):
        return f"<Pulse {self.shape} {self.parameters}, {self.samples} samples at dt {self.dt}>"


def pulse(shape="brune", *, output_dir=None, **options):
    """A slip-velocity pulse sampled as the single-pulse mode samples it.

    pulse(shape="brune", tau=1.0, dt=0.01, samples=8192, ...): every option
    of ``exp-slipv --help`` as a keyword (``corner_frequency=0.2``,
    ``export=["sac"]``, ``fmax=5``).  With ``output_dir`` the command also
    writes its files there.  Returns a Pulse.
    """
    words = _command.arguments(dict(shape=shape, **options))
    result = Pulse(_compiled._pulse(words))
    if output_dir is not None:
        _command.write_files(None, words, output_dir)
    return result


class Model:
    """A rupture model as the rupture mode reads it.

    ``subfaults``: a DataFrame with the columns of Exp_Subfaults.csv;
    ``decisions``: how the file was read, a row each (line, topic, text);
    ``warnings``: values the model seldom means; ``hypocentre``: where the
    rupture starts, as the report gives it; ``m0`` and ``mw``; ``format``,
    ``path`` and ``dt``.
    """

    def __init__(self, compiled, words):
        self._compiled = compiled
        self._words = words
        self.path = compiled.path
        self.format = compiled.format
        self.dt = compiled.dt
        self.warnings = list(compiled.warnings)
        self.hypocentre = json.loads(compiled.hypocentre_json)
        self.decisions = pandas.DataFrame(compiled.decisions(), columns=["line", "topic", "text"])
        self._subfaults = None

    @property
    def subfaults(self):
        """Every subfault, in the SRF's order, as Exp_Subfaults.csv has it."""
        if self._subfaults is None:
            self._subfaults = pandas.DataFrame(self._compiled.subfaults())
        return self._subfaults

    def __repr__(self):
        return f"<Model {self.path} ({self.format}), {len(self.subfaults)} subfaults>"


def _model_words(path, options):
    return _command.arguments(options) + ["--", os.fspath(path)]


def read_model(path, **options):
    """A subfault table, FSP, .param or SRF read as ``exp-slipv rupture``
    reads it, with its options as keywords (``shape="hann"``,
    ``rupture_velocity=2800``, ``dt=0.05``).  Returns a Model; a file that
    cannot be used raises InputError."""
    words = _model_words(path, options)
    return Model(_compiled._read_model(words), words)


class Rupture:
    """A rupture's moment rate and its spectra.

    ``m0`` (N m, summed over the subfaults in order) and ``mw`` (None for no
    slip); ``time``, ``rate`` (N m/s) and ``moment`` (N m): the columns of
    Exp_MomentRate.csv; ``frequency``, ``sampled`` and ``closed`` (N m): its
    spectrum's; ``report``: the figures of Exp_Rupture_Report.json;
    ``model``: the Model.  The moment rate and its spectra are worked out
    when first asked for (Ctrl-C stops them).
    """

    _ARRAYS = ("time", "rate", "moment", "frequency", "sampled", "closed")

    def __init__(self, model):
        self.model = model
        self.dt = model.dt
        self.m0 = model._compiled.m0
        self.mw = model._compiled.mw if self.m0 > 0 else None
        self._values = None

    def _worked_out(self):
        if self._values is None:
            values = _compiled._rupture(self.model._compiled)
            values["report"] = json.loads(values.pop("report_json"))
            self._values = values
        return self._values

    def __getattr__(self, name):
        if name in self._ARRAYS or name == "report":
            return self._worked_out()[name]
        raise AttributeError(name)

    def __repr__(self):
        return f"<Rupture of {self.model.path}: M0 {self.m0:.6g} N m, Mw {self.mw}>"


def rupture(model, *, output_dir=None, **options):
    """The moment rate of a model: a Model from read_model, or a model's
    path with the rupture mode's options as keywords.  With ``output_dir``
    the command writes its files there (the SRFs of ``export``, the moment
    rate, the subfaults), replaced together.  Returns a Rupture."""
    if isinstance(model, Model):
        if options:
            raise TypeError("options belong to read_model(); rupture(model) takes only output_dir")
    else:
        model = read_model(model, **options)
    result = Rupture(model)
    if output_dir is not None:
        _command.write_files("rupture", model._words[:-2], output_dir, model._words[-1])
    return result


class Inspection:
    """What the inspector finds in an SRF (text, SW4's binary SRF or an NRF).

    ``findings`` and ``verdicts`` (a dict, solver by solver: the verdict,
    its reasons, the moment it computes), ``points``: a
    DataFrame with the columns of Exp_Inspect_Points.csv; ``time``,
    ``rate``, ``moment`` and ``frequency``, ``sampled``: its moment rate and
    spectrum; ``m0``, ``mw``; ``report``: the figures of
    Exp_Inspect_Report.json; ``lines``: the transcript's.
    """

    def __init__(self, path, values):
        self.path = path
        self.binary = values["binary"]
        self.points = pandas.DataFrame(values["points"])
        self.dt = values["dt"]
        for name in ("time", "rate", "moment", "frequency", "sampled"):
            setattr(self, name, values[name])
        self.report = json.loads(values["report_json"])
        self.lines = list(values["console"])
        # {"srf": {...}}: the file's figures under what it was read as.
        figures = next(iter(self.report.values()))
        self.findings = figures["findings"]
        self.verdicts = {verdict["reader"]: verdict for verdict in figures["readers"]}
        self.m0 = figures["moment_Nm"]
        self.mw = figures["mw"]

    def __repr__(self):
        return f"<Inspection of {self.path}: {len(self.points)} points, M0 {self.m0:.6g} N m>"


def inspect(path, *, output_dir=None, **options):
    """An SRF checked as ``exp-slipv inspect`` checks it, with its options
    as keywords (``rigidity=3.3e10``, ``projection="EPSG:32611"`` for an
    NRF).  With ``output_dir`` the command writes its files there.  Returns
    an Inspection; a file that cannot be read as an SRF raises InputError."""
    words = _command.arguments(options)
    result = Inspection(os.fspath(path), _compiled._inspect(words + ["--", os.fspath(path)]))
    if output_dir is not None:
        _command.write_files("inspect", words, output_dir, path)
    return result
