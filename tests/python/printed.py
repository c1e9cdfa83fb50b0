"""Numbers as the program's files print them, for comparing a value with
its printed digits."""
import math


def unit_of_last_digit(text):
    """0.0001 for '0.9942E+00' or '1.0001', 1e-10 for '0.0000000001'."""
    mantissa, _, exponent = text.strip().upper().partition("E")
    decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
    return 10.0 ** (int(exponent or 0) - decimals)


def agrees(text, value):
    """The value rounds to the printed digits: within half a unit of the
    last one (a hair over, for a tie rounded either way).  Subnormal values
    are printed as 0."""
    printed = float(text)
    if printed == 0.0 and abs(value) < 2.3e-308:
        return True
    return abs(value - printed) <= 0.5 * unit_of_last_digit(text) * (1 + 1e-9) and math.isfinite(value)


def as_g10(value):
    """The %.10g text of the tables, read back."""
    return float(f"{value:.10g}")
