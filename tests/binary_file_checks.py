"""What the binary files' tests (nrf_test.py, binary_srf_test.py) check
alike: the program run in a folder, damaged copies of a file refused as a
user meets them, a full disk under the library's writes, and a library kept
busy by a file."""

import hashlib
import os
import random
import shutil
import subprocess
import tempfile

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text)


def run(program, folder, *args):
    # Bytes that are not UTF-8 are kept as lone surrogates, not fatal: a
    # report must not carry them, which the damaged copies check.
    return subprocess.run([program, *args], cwd=folder, capture_output=True, text=True, errors="surrogateescape",
                          stdin=subprocess.DEVNULL)


def digest(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()


def check_damaged_copies(program, folder, data, name, inspect_args, seed, head_bytes):
    """200 damaged copies of a file's bytes: cut short, or bytes changed in
    its head (the library's own structures) or anywhere.  Each is read whole
    (status 0) or refused with status 65 and one line naming the file, the
    inspection's earlier files untouched; none crashes."""
    rng = random.Random(seed)
    before = {n: digest(os.path.join(folder, n)) for n in os.listdir(folder) if n.startswith("Exp_Inspect")}
    statuses = {}
    for i in range(200):
        damaged = bytearray(data)
        if i % 3 == 0:
            damaged = damaged[:rng.randrange(8, len(damaged))]
        else:
            reach = min(len(damaged), head_bytes) if i % 3 == 1 else len(damaged)
            for _ in range(rng.randint(1, 20)):
                damaged[rng.randrange(reach)] = rng.randrange(256)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(damaged)
        result = run(program, folder, "inspect", *inspect_args, name)
        statuses[result.returncode] = statuses.get(result.returncode, 0) + 1
        lines = result.stderr.splitlines()
        if result.returncode == 65:
            if len(lines) != 1 or not lines[0].startswith(f"exp-slipv: {name}:") or not lines[0].isprintable():
                fail(f"damaged copy {i}: not one line naming the file: {result.stderr!r}")
            after = {n: digest(os.path.join(folder, n)) for n in before}
            if after != before:
                fail(f"damaged copy {i}: refused, yet the inspection's files changed")
        elif result.returncode == 0:
            before = {n: digest(os.path.join(folder, n)) for n in before}
        else:
            fail(f"damaged copy {i}: status {result.returncode}: {result.stderr!r}")
    print(f"ok: 200 damaged copies, statuses {statuses}")


def check_full_disk(program, model, rupture_args, name):
    """The disk full under the library's writes: status 2, the file named,
    and the run's earlier files left as they were."""
    if shutil.which("strace") is None:
        print("strace is not installed: the full disk is not tried")
        return
    with tempfile.TemporaryDirectory() as folder:
        first = run(program, folder, "rupture", *rupture_args, model)
        if first.returncode != 0:
            fail(f"full disk: the first run failed: {first.stderr}")
            return
        before = {n: digest(os.path.join(folder, n)) for n in os.listdir(folder)}
        result = subprocess.run(["strace", "-f", "-o", os.devnull, "-e", "trace=pwrite64,write", "-e",
                                 "inject=pwrite64:error=ENOSPC", program, "rupture", *rupture_args, "--tau=0.2", model],
                                cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        after = {n: digest(os.path.join(folder, n)) for n in os.listdir(folder)}
        if result.returncode != 2 or "No space left on device" not in result.stderr or name not in result.stderr:
            fail(f"full disk: status {result.returncode}, {result.stderr!r}")
        if after != before:
            fail(f"full disk: the folder changed: {sorted(set(after) ^ set(before))} or their bytes")
    print("ok: full disk")


def check_processor_bound(program, folder, name, inspect_args):
    """A file that keeps the library busy: the kernel ends the helper with
    SIGXCPU at its bound on processor time (here sent at the HDF5 library's
    fifth read, as the helper tells the file's kind), and the inspector
    reports a damaged file, never hangs or dies."""
    if shutil.which("strace") is None:
        print("strace is not installed: the bound on processor time is not tried")
        return
    result = subprocess.run(["strace", "-f", "-o", os.devnull, "-e", "trace=pread64", "-e",
                             "inject=pread64:signal=XCPU:when=5", program, "inspect", *inspect_args, name],
                            cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    expected = (f"exp-slipv: {name}: the HDF5 library took more processor time on it than a file "
                "of its size needs: a damaged file\n")
    if result.returncode != 65 or not result.stderr.endswith(expected) or result.stdout:
        fail(f"processor bound: status {result.returncode}, {result.stderr!r}")
        return
    print("ok: a helper ended at its bound on processor time")

