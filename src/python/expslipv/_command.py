"""The command line behind the package: keyword arguments as its options,
and the program itself where files are to be written."""

import os
import shutil
import subprocess

from ._errors import InputError

# The program's usage-error and refused-file statuses.
_STATUS_USAGE = 64
_STATUS_REFUSED = 65


def program():
    """The exp-slipv program: $EXPSLIPV_PROGRAM, beside the package in a
    build tree, in the bin folder of the prefix it is installed under, or on
    the PATH."""
    here = os.path.dirname(os.path.abspath(__file__))
    candidates = [os.environ.get("EXPSLIPV_PROGRAM", ""),
                  # build/<preset>/python/expslipv
                  os.path.join(here, "..", "..", "exp-slipv"),
                  # <prefix>/lib/python3/dist-packages/expslipv
                  os.path.join(here, "..", "..", "..", "..", "bin", "exp-slipv"),
                  shutil.which("exp-slipv") or ""]
    for candidate in candidates:
        if candidate and os.access(candidate, os.X_OK):
            return os.path.realpath(candidate)
    raise OSError("exp-slipv, which writes the files, is neither beside the module nor installed")


def _text(name, value):
    if isinstance(value, bool):
        raise TypeError(f"{name}={value!r}: a flag is given as True or left out")
    if isinstance(value, (int, float)):
        return repr(float(value)) if isinstance(value, float) else str(int(value))
    if isinstance(value, (str, os.PathLike)):
        return os.fspath(value)
    raise TypeError(f"{name}={value!r}: a number, a text or a list of texts is expected")


def arguments(options):
    """Keyword arguments as the command line's options: tau=0.5 as
    --tau=0.5, report=True as --report, export=["srf", "nrf"] as
    --export=srf,nrf; None and False leave an option out."""
    words = []
    for name, value in options.items():
        if value is None or value is False:
            continue
        flag = "--" + name.replace("_", "-")
        if value is True:
            words.append(flag)
        elif isinstance(value, (list, tuple)):
            words.append(flag + "=" + ",".join(_text(name, item) for item in value))
        else:
            words.append(flag + "=" + _text(name, value))
    return words


def write_files(mode, words, output_dir, operand=None):
    """The program's own run, writing its files into output_dir (made if it
    is not there): replaced together, or none of them, as the command does."""
    os.makedirs(output_dir, exist_ok=True)
    command = [program()] + ([mode] if mode else []) + words
    command += ["--output-dir=" + os.fspath(output_dir), "--no-pause"]
    if operand is not None:
        command += ["--", os.fspath(operand)]
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
    if done.returncode == 0:
        return
    lines = [line for line in done.stderr.decode(errors="replace").splitlines() if line.startswith("exp-slipv: ")]
    message = lines[0][len("exp-slipv: "):] if lines else f"exp-slipv ended with status {done.returncode}"
    if done.returncode == _STATUS_USAGE:
        raise ValueError(message)
    if done.returncode == _STATUS_REFUSED:
        raise InputError(message, os.fspath(operand), 0)
    raise OSError(message)
