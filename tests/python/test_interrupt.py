"""Ctrl-C stops a long rupture: the interpreter gets KeyboardInterrupt soon
after the signal, long before the work would have ended, and goes on."""
import os
import signal
import subprocess
import sys
import time

CHILD = r"""
import sys, time
import expslipv
rows = ["lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s"]
rows += [f"{0.01 * (k % 40):.2f},{0.01 * (k // 40):.2f},10,30,60,45,1e6,1,{0.025 * k}" for k in range(8000)]
open(sys.argv[1], "w").write("\n".join(rows) + "\n")
model = expslipv.read_model(sys.argv[1], dt=0.0001, threads=2)
print("started", flush=True)
began = time.monotonic()
try:
    expslipv.rupture(model).rate
    print("finished", flush=True)
except KeyboardInterrupt:
    # Whole, the work takes some 25 s on two cores.
    print("interrupted" if time.monotonic() - began < 10 else "interrupted only at the end", flush=True)
# The interpreter goes on, and the module with it.
print("M0", expslipv.rupture(expslipv.read_model(sys.argv[1], dt=0.5)).m0, flush=True)
"""


def test_ctrl_c_stops_a_long_rupture(tmp_path):
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(tmp_path / "model.csv")], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, env=os.environ)
    assert child.stdout.readline() == "started\n"
    time.sleep(1.0)
    child.send_signal(signal.SIGINT)
    out, err = child.communicate(timeout=60)
    assert out.splitlines() == ["interrupted", "M0 2.4e+20"], err
    assert child.returncode == 0
