"""The README's and the Python guide's examples, run as written from the
project's folder, each file's in one interpreter in their order (a later
block uses what an earlier one made)."""
import os
import subprocess
import sys

import pytest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def python_blocks(path):
    """The indented blocks that are Python: from a block's first import on
    (a shell line that starts the interpreter may stand before it)."""
    blocks, block = [], []
    for line in open(path, encoding="utf-8").read().splitlines() + [""]:
        if line.startswith("    ") or (block and not line.strip()):
            block.append(line[4:])
            continue
        if block:
            text = "\n".join(block).strip() + "\n"
            if text.startswith("import ") or "\nimport " in text:
                blocks.append(text if text.startswith("import ") else text[text.index("\nimport ") + 1:])
            block = []
    return blocks


@pytest.mark.parametrize("guide,needs_shared,expected", [
    ("README.md", False, ["1.5e+17 5.384060839370454"]),
    (os.path.join("docs", "python.md"), True,
     ["invalid value '-1' for --tau: not positive", "bad_float.srf 3 ", "{'delta': 0.005, 'npts': 2000, 'starttime': 0}",
      "models"]),
])
def test_examples_run_as_written(guide, needs_shared, expected, request):
    if needs_shared:
        request.getfixturevalue("shared")  # skips where the third-party files are absent
    blocks = python_blocks(os.path.join(ROOT, guide))
    assert blocks, f"{guide} shows no Python"
    done = subprocess.run([sys.executable, "-c", "\n".join(blocks)], cwd=ROOT, capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, timeout=600)
    assert done.returncode == 0, done.stderr
    for text in expected:
        assert text in done.stdout, f"{guide}: no '{text}' in what the examples print:\n{done.stdout}"
