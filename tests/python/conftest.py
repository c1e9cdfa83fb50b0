"""What the module's tests share: the program whose files they compare the
module against, the folder of third-party files, and a run of the program."""
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def program():
    return os.environ["EXPSLIPV_PROGRAM"]


@pytest.fixture(scope="session")
def shared():
    folder = os.environ.get("EXPSLIPV_SHARED", "")
    if not os.path.isdir(folder):
        pytest.skip(f"the third-party files are absent ({folder or 'EXPSLIPV_SHARED unset'})")
    return folder


@pytest.fixture(scope="session")
def run(program):
    def run_program(args, cwd=None, check=True):
        done = subprocess.run([program] + args, cwd=cwd, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if check and done.returncode != 0:
            raise AssertionError(f"exp-slipv {' '.join(args)}: status {done.returncode}: {done.stderr}")
        return done
    return run_program
