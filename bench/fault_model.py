#!/usr/bin/env python3
"""A subfault table of one fault of 100 x 50 km, for the benchmarks.

    fault_model.py ROWS_ALONG_STRIKE ROWS_DOWN_DIP FILE

Dipping 60 degrees near 118 W 34 N, slip varying smoothly around 1 m, the
onsets those of a rupture at 2.8 km/s from the fault's middle."""
import math
import sys

nx, nz, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
dx, dz = 100.0 / nx, 50.0 / nz
with open(path, "w") as f:
    f.write("lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n")
    for j in range(nz):
        for i in range(nx):
            x, y = (i + 0.5) * dx, (j + 0.5) * dz
            f.write(f"{-118 + x / 92.0:.6f},{34 - y * 0.5 / 111.0:.6f},{1 + y * math.sin(math.radians(60)):.5f},"
                    f"90,60,180,{dx * dz * 1e6:.6g},{1 + 0.5 * math.sin(x / 5) * math.cos(y / 2.5):.4f},"
                    f"{math.hypot(x - 50, y - 25) / 2.8:.4f}\n")
