// A published model placed where every swap, sign or axis error shows: the
// hypocentre at 33.1 S 142.6 E (latitude and longitude far apart, neither
// 0), strike 47 and dip 63, rakes -132 and -118, subfaults 3 km along strike
// and 2 km down dip.  The SRF's PLANE, the points, the subfault table and
// the report's hypocentre are checked against positions worked out here on
// the local plane the guide describes.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "support/child.hpp"
#include "support/csv_records.hpp"
#include "support/srf_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::km_per_degree;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
constexpr double pi = std::numbers::pi;

constexpr double top_lat = -33.1, top_lon = 142.6, top_depth = 2.0;  // the top edge's centre
constexpr double strike = 47.0, dip = 63.0;
constexpr double dx = 3.0, dz = 2.0;  // km
constexpr int nx = 3, nz = 2;
constexpr double hypo_along = -2.2, hypo_down = 1.3;  // km from the top centre

struct Place {
    double lat, lon, depth;
};

// x km along strike and y km down dip from the top centre.
Place place(double x, double y) {
    const double s = strike * pi / 180, d = dip * pi / 180;
    const double east = x * std::sin(s) + y * std::cos(d) * std::cos(s);
    const double north = x * std::cos(s) - y * std::cos(d) * std::sin(s);
    return {top_lat + north / km_per_degree, top_lon + east / (km_per_degree * std::cos(top_lat * pi / 180)),
            top_depth + y * std::sin(d)};
}

double along_of(int i) { return (i + 0.5) * dx - nx * dx / 2; }
double down_of(int j) { return (j + 0.5) * dz; }

// Rows at the subfaults' centres (USGS) or at their top edges' centres
// (SRCMOD), which the reader moves half of Dz down dip; with a RAKE column
// or without one, the header's rake then every subfault's.
struct Variant {
    const char* what;
    bool top_centres, rake_column;
};
constexpr Variant variants[] = {{"rows at the centres", false, true},
                                {"rows at the top centres", true, true},
                                {"no RAKE column", false, false}};

double rake_of(const Variant& v, int i) { return v.rake_column && i == 0 ? -118.0 : -132.0; }

std::string fsp(const Variant& v) {
    const Place h = place(hypo_along, hypo_down);
    char line[256];
    std::snprintf(line, sizeof line, "%% Loc  : LAT = %.5f  LON = %.5f  DEP = %.4f\n", h.lat, h.lon, h.depth);
    std::string text = line;
    text += "% Size : LEN = 9 km  WID = 4 km  Mw = 6.1  Mo = 1.6e+18 Nm\n"
            "% Mech : STRK = 47 DIP = 63 RAKE = -132  Htop = 2.0 km\n"
            "% Rupt : HypX = 2.3 km  Hypz = 1.3 km  avTr = 1.5 s  avVr = 2.6 km/s\n"
            "% Invs : Nx = 3  Nz = 2 Fmin = 0.01 Hz  Fmax = 0.5 Hz\n"
            "% Invs : Dx = 3 km  Dz = 2 km\n"
            "% Invs : Ntw = 1  Nsg = 1\n"
            "% SVF  : triang\n"
            "% VELOCITY-DENSITY STRUCTURE\n% No. of layers = 1\n% DEPTH P_VEL S_VEL DENS QP QS\n"
            "% [km] [km/s] [km/s] [g/cm^3]\n% 0.0 6.0 3.5 2.8 1000.0 500.0\n"
            "% Nsbfs = 6 subfaults\n";
    text += v.top_centres ? "%  - coordinates of top-center of each subfault\n"
                          : "% Coordinates are given for center of each subfault or segment: |'|\n";
    text += v.rake_column ? "% LAT LON X==EW Y==NS Z SLIP RAKE TRUP RISE SF_MOMENT\n"
                          : "% LAT LON X==EW Y==NS Z SLIP TRUP RISE SF_MOMENT\n";
    text += "% ---------------------------------------------------\n";
    for (int j = 0; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            const Place c = place(along_of(i), down_of(j) - (v.top_centres ? dz / 2 : 0.0));
            std::snprintf(line, sizeof line, " %.6f %.6f 0 0 %.5f %.2f ", c.lat, c.lon, c.depth, 0.5 + 0.25 * (i + nx * j));
            text += line;
            if (v.rake_column) text += std::to_string(rake_of(v, i)) + " ";
            std::snprintf(line, sizeof line, "%.2f 1.5 0\n", 0.4 * (i + j));
            text += line;
        }
    return text;
}

TEST(FaultFrame, PlaneHypocentreAndPointsWhereEverySwapShows) {
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    TempDir dir;
    write_file(dir.file("f.fsp"), fsp(v));
    const testing_support::Outcome result =
        testing_support::run_mode("rupture", dir.path(), {"--export=srf", "--report", "f.fsp"});
    ASSERT_EQ(result.status, 0) << result.err;

    const auto srf = testing_support::read_srf(read_file(dir.file("Exp_Rupture.srf")));
    ASSERT_EQ(srf.plane.size(), 2u);
    // ELON ELAT NSTK NDIP LEN WID, then STK DIP DTOP SHYP DHYP.
    const auto& first = srf.plane[0];
    const auto& second = srf.plane[1];
    EXPECT_NEAR(std::stod(first[0]), top_lon, 2e-5) << "ELON";
    EXPECT_NEAR(std::stod(first[1]), top_lat, 2e-5) << "ELAT";
    EXPECT_EQ(first[2], "3") << "NSTK";
    EXPECT_EQ(first[3], "2") << "NDIP";
    EXPECT_NEAR(std::stod(first[4]), nx * dx, 1e-3) << "LEN";
    EXPECT_NEAR(std::stod(first[5]), nz * dz, 1e-3) << "WID";
    EXPECT_NEAR(std::stod(second[0]), strike, 1e-6) << "STK";
    EXPECT_NEAR(std::stod(second[1]), dip, 1e-6) << "DIP";
    EXPECT_NEAR(std::stod(second[2]), top_depth, 1e-3) << "DTOP";
    EXPECT_NEAR(std::stod(second[3]), hypo_along, 2e-3) << "SHYP";
    EXPECT_NEAR(std::stod(second[4]), hypo_down, 2e-3) << "DHYP";

    // Each point where its row puts it, with its own rake.
    ASSERT_EQ(srf.blocks.size(), 1u);
    ASSERT_EQ(srf.blocks[0].size(), 6u);
    for (int k = 0; k < 6; ++k) {
        const auto& head = srf.blocks[0][static_cast<std::size_t>(k)].head;
        const Place c = place(along_of(k % nx), down_of(k / nx));
        EXPECT_NEAR(std::stod(head[0]), c.lon, 2e-6) << "LON of point " << k;
        EXPECT_NEAR(std::stod(head[1]), c.lat, 2e-6) << "LAT of point " << k;
        EXPECT_NEAR(std::stod(head[2]), c.depth, 2e-5) << "DEP of point " << k;
        EXPECT_NEAR(std::stod(head[3]), strike, 1e-6) << "STK of point " << k;
        EXPECT_NEAR(std::stod(head[4]), dip, 1e-6) << "DIP of point " << k;
        const auto& slip = srf.blocks[0][static_cast<std::size_t>(k)].slip;
        EXPECT_NEAR(std::stod(slip[0]), rake_of(v, k % nx), 1e-6) << "RAKE of point " << k;
    }

    // The subfault table: each centre along strike and down dip.
    const std::string table = read_file(dir.file("Exp_Subfaults.csv"));
    const auto rows = testing_support::records(table);
    ASSERT_EQ(rows.size(), 6u);
    const std::string header = table.substr(0, table.find('\n'));
    const auto column = [&](const std::string& name) {
        int index = 0;
        for (std::size_t at = 0; at < header.find(name); ++at) index += header[at] == ',';
        return static_cast<std::size_t>(index);
    };
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(std::stod(rows[static_cast<std::size_t>(k)][column("along_strike_km")]), along_of(k % nx) + nx * dx / 2, 2e-3) << k;
        EXPECT_NEAR(std::stod(rows[static_cast<std::size_t>(k)][column("down_dip_km")]), down_of(k / nx), 2e-3) << k;
    }

    // The report's hypocentre: the header's Loc, on the plane.
    const auto report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")));
    const auto& hypo = report.at("rupture").at("hypocentre");
    const Place h = place(hypo_along, hypo_down);
    EXPECT_EQ(hypo.at("from"), "the model");
    EXPECT_NEAR(hypo.at("lat_deg").get<double>(), h.lat, 1e-5);
    EXPECT_NEAR(hypo.at("lon_deg").get<double>(), h.lon, 1e-5);
    EXPECT_NEAR(hypo.at("depth_km").get<double>(), h.depth, 1e-4);
    EXPECT_NEAR(hypo.at("along_strike_km").get<double>(), hypo_along + nx * dx / 2, 2e-3);
    EXPECT_NEAR(hypo.at("down_dip_km").get<double>(), hypo_down, 2e-3);
    EXPECT_NEAR(hypo.at("off_plane_km").get<double>(), 0.0, 2e-3);
  }
}

}  // namespace
