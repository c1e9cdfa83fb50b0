#!/usr/bin/env python3
"""What a Python user writes instead of the rupture mode: numpy reads the
subfault table, samples a Hann pulse for every subfault, and writes an SRF
for SW4 and the moment rate, as plainly and as fast as numpy allows.

    numpy_rupture.py TABLE DURATION_S DT_S

Writes Peer.srf and Peer_MomentRate.csv in the current folder.  A peer for
the benchmark only: it does no checking the program does."""
import sys

import numpy as np

table, duration, dt = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
rows = np.genfromtxt(table, delimiter=",", names=True)
rigidity = 3.0e10
lon, lat, depth = rows["lon_deg"], rows["lat_deg"], rows["depth_km"]
strike, dip, rake = rows["strike_deg"], rows["dip_deg"], rows["rake_deg"]
area, slip, onset = rows["area_m2"], rows["slip_m"], rows["onset_s"]

# One pulse for all: v = (1 - cos(2 pi t/T))/T at k dt, the last sample 0,
# scaled so that dt times the sum is 1.
count = int(np.ceil(duration / dt)) + 1
t = np.arange(count) * dt
unit = (1.0 - np.cos(2.0 * np.pi * np.minimum(t, duration) / duration)) / duration
unit[-1] = 0.0
unit /= dt * unit.sum()

with open("Peer.srf", "w") as out:
    out.write("2.0\nPOINTS %d\n" % len(rows))
    for i in range(len(rows)):
        samples = unit * (slip[i] * 100.0)
        out.write("%.6f %.6f %.5f %.2f %.2f %.5e %.6f %.6e %.6e %.6e\n"
                  % (lon[i], lat[i], depth[i], strike[i], dip[i], area[i] * 1e4, onset[i], dt, 3.5e5, 2.7))
        out.write("%.2f %.4f %d 0.0 0 0.0 0\n" % (rake[i], slip[i] * 100.0, count))
        text = ["%.6e" % v for v in samples]
        out.write("\n".join("  ".join(text[k:k + 6]) for k in range(0, count, 6)))
        out.write("\n")

# M'(t) = sum mu A D v(t - t0) at k dt, from the closed form at the exact
# time, and the moment from the slip's.
end = onset.max() + duration
times = np.arange(int(np.floor(end / dt)) + 2) * dt
rate = np.zeros_like(times)
moment = np.zeros_like(times)
m0 = rigidity * area * slip
for i in range(len(rows)):
    first = int(np.ceil(onset[i] / dt))
    last = min(int(np.floor((onset[i] + duration) / dt)), len(times) - 1)
    local = times[first:last + 1] - onset[i]
    phase = 2.0 * np.pi * local / duration
    rate[first:last + 1] += m0[i] * (1.0 - np.cos(phase)) / duration
    moment[first:last + 1] += m0[i] * (phase - np.sin(phase)) / (2.0 * np.pi)
    moment[last + 1:] += m0[i]
np.savetxt("Peer_MomentRate.csv", np.column_stack([times, rate, moment]), fmt="%.10g", delimiter=",",
           header="time_s,moment_rate_Nm_per_s,moment_Nm", comments="")
