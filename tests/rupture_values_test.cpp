// What the rupture mode makes of a subfault table's numbers: the rigidity,
// each pulse's samples, a dipping segment's PLANE, the moment rate's start
// and end, the POINTS counts of a large block.  Each table is written here,
// the program run on it as a user runs it, and what it writes checked
// against values worked out here from the table's own numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child.hpp"
#include "support/csv_records.hpp"
#include "support/srf_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using testing_support::km_per_degree;
using testing_support::Outcome;
using testing_support::read_file;
using testing_support::read_srf;
using testing_support::SrfText;
using testing_support::TempDir;
using testing_support::tokens;
using testing_support::write_file;
constexpr double pi = std::numbers::pi;
constexpr int timeout_ms = 120000;

Outcome rupture(const std::string& dir, std::vector<std::string> args) {
    return testing_support::run_mode("rupture", dir, std::move(args), {}, timeout_ms);
}

double number(const std::string& text) {
    std::size_t used = 0;
    const double v = std::stod(text, &used);
    EXPECT_EQ(used, text.size()) << "not a number: '" << text << "'";
    return v;
}

// The exchange SRF the rupture mode writes for a table: empty, and the
// test failed, where the run fails.
SrfText srf_of(const TempDir& dir, const std::string& csv) {
    write_file(dir.file("m.csv"), csv);
    const Outcome result = rupture(dir.path(), {"--export=srf", "m.csv"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.status == 0 ? read_srf(read_file(dir.file("Exp_Rupture.srf"))) : SrfText{};
}

json report_of(const TempDir& dir) { return json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture"); }

// The mu of a row that gives vs and density is density vs^2: the moment
// (in the transcript, the report and the subfault table) is mu A D with it.
TEST(RuptureValues, MuIsDensityTimesTheSquareOfVs) {
    TempDir dir;
    write_file(dir.file("m.csv"),
               "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,vs_m_s,density_kg_m3\n"
               "0,0,2,90,90,0,1e6,1,0,3000,2700\n"
               "0.01,0,2,90,90,0,2e6,2,0.5,3500,2800\n");
    const Outcome result = rupture(dir.path(), {"--report", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const double mu[] = {2700.0 * 3000.0 * 3000.0, 2800.0 * 3500.0 * 3500.0};  // 2.43e10, 3.43e10 Pa
    const double m0 = mu[0] * 1e6 * 1.0 + mu[1] * 2e6 * 2.0;                      // 1.6150e17 N m
    EXPECT_NE(result.out.find(" M0 (N m) = 1.615e+17\n"), std::string::npos) << result.out;
    EXPECT_NEAR(report_of(dir).at("moment_Nm").get<double>(), m0, 1e-12 * m0);
    const std::string table = read_file(dir.file("Exp_Subfaults.csv"));
    const std::vector<std::string> header = testing_support::split(table.substr(0, table.find('\n')), ',');
    const auto rows = testing_support::records(table);
    ASSERT_EQ(rows.size(), 2u);
    const auto column = [&](const char* name) {
        for (std::size_t c = 0; c < header.size(); ++c)
            if (header[c] == name) return c;
        ADD_FAILURE() << "no column " << name;
        return std::size_t{0};
    };
    for (int r = 0; r < 2; ++r) {
        EXPECT_NEAR(number(rows[r][column("rigidity_Pa")]), mu[r], 1e-9 * mu[r]) << "row " << r + 1;
        const double moment = mu[r] * (r == 0 ? 1e6 : 4e6);
        EXPECT_NEAR(number(rows[r][column("moment_Nm")]), moment, 1e-12 * moment) << "row " << r + 1;
    }
}

// A pulse of a row's own is sampled afresh for its point, and those samples
// too are scaled so that DT times their sum is SLIP1.  A boxcar of T
// seconds, T off the sample grid, has n = ceil(T/dt) samples: the jump at 0
// at its midpoint, h/2, then n - 1 of height h = SLIP1 / ((n - 1/2) dt),
// where v = 1/T would miss the slip by up to a sample's share.
TEST(RuptureValues, EveryPointsSamplesCarryItsSlip) {
    struct Row {
        double slip_m, duration_s;
        int nonzero;  // ceil(T / 0.01)
    };
    const Row table[] = {{1.0, 0.055, 6}, {0.5, 0.0333, 4}, {2.0, 0.127, 13}, {1.5, 0.055, 6}, {0.25, 0.2049, 21}};
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,shape,duration_s\n";
    for (std::size_t r = 0; r < std::size(table); ++r) {
        char row[160];
        std::snprintf(row, sizeof row, "%.6f,0,2,90,90,0,1e6,%g,%g,boxcar,%g\n", 0.01 * static_cast<double>(r), table[r].slip_m,
                      0.1 * static_cast<double>(r), table[r].duration_s);
        csv += row;
    }
    TempDir dir;
    const SrfText srf = srf_of(dir, csv);
    ASSERT_EQ(srf.blocks.size(), 1u);
    ASSERT_EQ(srf.blocks[0].size(), std::size(table));
    for (std::size_t r = 0; r < std::size(table); ++r) {
        const testing_support::SrfPoint& p = srf.blocks[0][r];
        const double slip_cm = table[r].slip_m * 100.0, dt = number(p.head[7]);
        ASSERT_EQ(p.u1.size(), static_cast<std::size_t>(table[r].nonzero + 1)) << "row " << r + 1;
        const double height = slip_cm / ((table[r].nonzero - 0.5) * 0.01);
        double sum = 0.0;
        for (int k = 0; k < table[r].nonzero; ++k) {
            const double want = k == 0 ? height / 2.0 : height;
            EXPECT_NEAR(p.u1[k], want, 5e-7 * want) << "row " << r + 1 << ", sample " << k;
            sum += p.u1[k];
        }
        EXPECT_EQ(p.u1.back(), 0.0) << "row " << r + 1;
        EXPECT_NEAR(dt * sum, number(p.slip[1]), 1e-6 * slip_cm) << "row " << r + 1;
        EXPECT_NEAR(number(p.slip[1]), slip_cm, 1e-6 * slip_cm) << "row " << r + 1;
    }
}

// A segment dipping 30 degrees east (strike 0): 2 x 2 subfaults of 2 km x
// 2 km whose top edge runs through (0, 0) at 1 km depth.  A point x km
// along strike and y km down dip lies x km north, y cos 30 km east and
// 1 + y sin 30 km deep; the PLANE entry is its top centre, size, and the
// rupture's start (the earliest onset) from that top centre.
TEST(RuptureValues, ADippingSegmentsPlaneStartsAtItsTopEdge) {
    const double dip = 30.0;
    const double cos_dip = std::cos(dip * pi / 180.0), sin_dip = std::sin(dip * pi / 180.0);
    struct Cell {
        double along, down, onset;
    };
    const Cell cells[] = {{-1.0, 1.0, 0.5}, {1.0, 1.0, 1.0}, {-1.0, 3.0, 0.0}, {1.0, 3.0, 1.5}};
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n";
    for (const Cell& c : cells) {
        char row[200];
        std::snprintf(row, sizeof row, "%.9f,%.9f,%.9f,0,%g,90,4e6,1,%g\n", c.down * cos_dip / km_per_degree, c.along / km_per_degree,
                      1.0 + c.down * sin_dip, dip, c.onset);
        csv += row;
    }
    TempDir dir;
    const SrfText srf = srf_of(dir, csv);
    ASSERT_EQ(srf.plane.size(), 2u);
    const std::vector<std::string>& a = srf.plane[0];  // ELON ELAT NSTK NDIP LEN WID
    const std::vector<std::string>& b = srf.plane[1];  // STK DIP DTOP SHYP DHYP
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 5u);
    EXPECT_NEAR(number(a[0]), 0.0, 2e-6);
    EXPECT_NEAR(number(a[1]), 0.0, 2e-6);
    EXPECT_EQ(a[2], "2");
    EXPECT_EQ(a[3], "2");
    EXPECT_NEAR(number(a[4]), 4.0, 1e-4);
    EXPECT_NEAR(number(a[5]), 4.0, 1e-4);
    EXPECT_NEAR(number(b[0]), 0.0, 0.01);
    EXPECT_NEAR(number(b[1]), 30.0, 0.01);
    EXPECT_NEAR(number(b[2]), 1.0, 1e-5);
    EXPECT_NEAR(number(b[3]), -1.0, 1e-4);
    EXPECT_NEAR(number(b[4]), 3.0, 1e-4);
}

// The moment rate runs from the earliest onset of a subfault with slip to
// the latest end of a pulse: boxcars of 0.5 s (50 samples at 0.01 s) from
// 0.7 s and 0.2 s; a subfault without slip at 0.1 s does not count.
TEST(RuptureValues, TheMomentRateRunsFromTheFirstOnsetToTheLastEnd) {
    TempDir dir;
    write_file(dir.file("m.csv"),
               "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,shape,duration_s\n"
               "0,0,2,90,90,0,1e6,1,0.7,boxcar,0.5\n"
               "0.01,0,2,90,90,0,1e6,0,0.1,boxcar,0.5\n"
               "0.02,0,2,90,90,0,1e6,2,0.2,boxcar,0.5\n");
    const Outcome result = rupture(dir.path(), {"--report", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" Duration (s) = 1, from 0.2 to 1.2\n"), std::string::npos) << result.out;
    const json report = report_of(dir);
    EXPECT_NEAR(report.at("first_onset_s").get<double>(), 0.2, 1e-12);
    EXPECT_NEAR(report.at("end_s").get<double>(), 1.2, 1e-12);
    EXPECT_NEAR(report.at("duration_s").get<double>(), 1.0, 1e-12);
    // The file's first rate above zero is at the first onset.
    const auto rows = testing_support::records(read_file(dir.file("Exp_MomentRate.csv")));
    std::size_t first = 1;
    while (first < rows.size() && number(rows[first][1]) == 0.0) ++first;
    ASSERT_LT(first, rows.size());
    EXPECT_NEAR(number(rows[first][0]), 0.2, 1e-9);
}

// A block of several megabytes is formatted in pieces on several threads;
// its POINTS line counts the whole block, in each layout.  Segment 1: 1,000
// subfaults of Hann pulses of 2 s (201 samples each, about 3 kB a point);
// segment 2: 3.
TEST(RuptureValues, APointsLineCountsItsWholeBlock) {
    constexpr int large = 1000, small = 3;
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,segment\n";
    for (int i = 0; i < large + small; ++i) {
        char row[160];
        const int segment = i < large ? 1 : 2;
        std::snprintf(row, sizeof row, "%.6f,0,%d,90,90,0,1e6,1,%.2f,%d\n", 0.009 * (i % 30) + (segment == 2 ? 1.0 : 0.0),
                      2 + (i % large) / 30, 0.01 * i, segment);
        csv += row;
    }
    TempDir dir;
    write_file(dir.file("m.csv"), csv);
    const Outcome result = rupture(dir.path(), {"--export=srf,srf-sw4", "--shape=hann", "--duration=2", "--threads=2", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto points_lines = [](const std::string& text) {
        std::vector<std::string> counts;
        std::istringstream in(text);
        std::size_t point_lines = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("POINTS ", 0) == 0) counts.push_back(line.substr(7));
            // A point's first line: 8 or more fields, the fourth its strike.
            const auto t = tokens(line);
            if (t.size() >= 8 && t[3] == "90.00" && t[4] == "90.00") ++point_lines;
        }
        counts.push_back("of " + std::to_string(point_lines));
        return counts;
    };
    const std::string exchange = read_file(dir.file("Exp_Rupture.srf"));
    ASSERT_GT(exchange.size(), 2u << 20) << "the block must span several pieces";
    EXPECT_EQ(points_lines(exchange), (std::vector<std::string>{"1000", "3", "of 1003"}));
    EXPECT_EQ(points_lines(read_file(dir.file("Exp_Rupture_sw4.srf"))), (std::vector<std::string>{"1003", "of 1003"}));
}

}  // namespace
