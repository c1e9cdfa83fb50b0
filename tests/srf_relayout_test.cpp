// An SRF given to the rupture mode, end to end: laid out again for each
// solver, and each file inspected.  Fixtures written here by hand, with the
// figures each must give worked out in the comments; and the real SRF files
// of ../shared, each converted into every solver's layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/child.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using testing_support::Outcome;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

constexpr int timeout_ms = 120000;
const std::string as_written = "reads it as written";
const std::vector<std::string> layouts = {"sw4", "seissol", "instaseis"};
const std::vector<std::string> readers = {"SW4", "SeisSol", "Instaseis"};

Outcome run(const char* mode, const std::string& dir, std::vector<std::string> args) {
    return testing_support::run_mode(mode, dir, std::move(args), {}, timeout_ms);
}

json inspected(const std::string& dir, const std::string& file) {
    const Outcome result = run("inspect", dir, {"--report", file});
    EXPECT_EQ(result.status, 0) << file << "\n" << result.err;
    return json::parse(read_file(dir + "/Exp_Inspect_Report.json")).at("srf");
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The u1 samples of every point, as text: after each POINTS line, a point
// is its first line (10 fields in 2.0, 8 in 1.0), its second (RAKE SLIP1
// NT1 SLIP2 NT2 SLIP3 NT3), then NT1 + NT2 + NT3 samples.
std::vector<std::string> u1_samples(const std::string& text) {
    std::vector<std::string> t;
    std::istringstream in(text);
    for (std::string field; in >> field;) t.push_back(field);
    const std::size_t first_line = t.at(0) == "2.0" ? 10 : 8;
    std::vector<std::string> samples;
    std::size_t i = 0;
    while (i < t.size() && t[i] != "POINTS") ++i;
    while (i < t.size()) {
        if (t[i] == "POINTS") {
            i += 2;
            continue;
        }
        i += first_line;
        const std::size_t nt1 = std::stoul(t.at(i + 2)), nt2 = std::stoul(t.at(i + 4)), nt3 = std::stoul(t.at(i + 6));
        i += 7;
        samples.insert(samples.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(i + nt1));
        i += nt1 + nt2 + nt3;
    }
    return samples;
}

// Two blocks (SW4 reads the first only), a PLANE that counts them, each
// point with VS 3e5 cm/s and DEN 2.7: mu = 3000^2 2700 = 2.43e10 Pa; AREA
// 1e10 cm^2 = 1e6 m^2; SLIP1 0.3 m and 0.6 m, DT 0.1 times the samples'
// sums (3 to 1e-5, 6): M0 = 2.43e10 1e6 (0.3 + 0.6) = 2.187e16 N m.  The second
// point's samples end above 0.
const std::string two_blocks =
    "2.0\n"
    "PLANE 2\n"
    "-117.0000 34.0000 1 1 1.00 1.00\n"
    "90 60 0.00 0.00 0.50\n"
    "-116.9900 34.0000 1 1 1.00 1.00\n"
    "90 60 0.00 0.00 0.50\n"
    "POINTS 1\n"
    "-117.000000 34.000000 0.50000 90.00 60.00 1.000000e+10 0.000000 0.1 3.000000e+05 2.700000e+00\n"  // 8
    "180.00 3.0000000e+01 5 0.0 0 0.0 0\n"
    "0.000000e+00 1.234567e+02 1.000000e+02 7.654000e+01 0.000000e+00\n"
    "POINTS 1\n"
    "-116.990000 34.000000 0.50000 90.00 60.00 1.000000e+10 0.500000 0.1 3.000000e+05 2.700000e+00\n"  // 12
    "180.00 6.0000000e+01 3 0.0 0 0.0 0\n"
    "0.000000e+00 3.000000e+02 3.000000e+02\n";
constexpr double two_blocks_m0 = 2.187e16;

// What a third-party SRF needs to reach each solver: one command, every
// layout read as written with the input's M0, the samples as written.
TEST(SrfModel, AFileOfTwoBlocksReachesEverySolver) {
    TempDir dir;
    write_file(dir.file("other.srf"), two_blocks);
    const json input = inspected(dir.path(), "other.srf");
    EXPECT_NE(input.at("readers").at(0).at("verdict"), as_written) << "SW4 reads the first block only";
    EXPECT_NE(input.at("readers").at(1).at("verdict"), as_written) << "SeisSol reads no PLANE";
    EXPECT_NEAR(input.at("moment_Nm").get<double>(), two_blocks_m0, 1e-9 * two_blocks_m0);

    const Outcome converted = run("rupture", dir.path(), {"--export=srf-sw4,srf-seissol", "--report", "other.srf"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(converted.err, "");
    EXPECT_TRUE(has(converted.out, " Rupture from other.srf (SRF)\n")) << converted.out;
    EXPECT_TRUE(has(converted.out, " the samples carried over as written, at their DT 0.1 s\n")) << converted.out;
    EXPECT_TRUE(has(converted.out, " line 12: the samples end above 0 at 1 point: a 0 written after the last")) << converted.out;
    EXPECT_TRUE(has(converted.out, " dt(s) = 0.1\n")) << converted.out;
    EXPECT_TRUE(has(converted.out, " Hypocentre (lon, lat, depth km) = -117, 33.99775, 0.433: the PLANE's SHYP and DHYP (segment 1)\n"))
        << converted.out;

    // The samples as the input wrote them, with one closing 0 after the
    // second point's.
    const std::vector<std::string> expected = {"0.000000e+00", "1.234567e+02", "1.000000e+02", "7.654000e+01", "0.000000e+00",
                                               "0.000000e+00", "3.000000e+02", "3.000000e+02", "0.000000e+00"};
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string file = "Exp_Rupture_" + layouts[i] + ".srf";
        const std::string text = read_file(dir.file(file));
        const std::vector<std::string> samples = u1_samples(text);
        EXPECT_EQ(samples, expected) << file << "\n" << text;
        const json out = inspected(dir.path(), file);
        EXPECT_EQ(out.at("readers").at(i).at("verdict"), as_written) << file;
        EXPECT_NEAR(out.at("moment_Nm").get<double>(), two_blocks_m0, 1e-6 * two_blocks_m0) << file;
        EXPECT_EQ(out.at("points").get<int>(), 2) << file;
    }
    // The moment rate from the samples' lines: their area is the moment.
    const json report = json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture");
    EXPECT_NEAR(report.at("moment_Nm").get<double>(), two_blocks_m0, 1e-9 * two_blocks_m0);
}

// Points of different DTs need one step: refused without --dt, naming the
// point; with it, resampled and said.  Slip normal to the fault is refused.
TEST(SrfModel, WhatCannotBeCarriedIsRefusedOrSaid) {
    const std::string second_dt = [] {
        std::string t = two_blocks;
        t.replace(t.find("0.500000 0.1 "), 13, "0.500000 0.05 ");
        return t;
    }();
    TempDir dir;
    write_file(dir.file("dt.srf"), second_dt);
    const Outcome refused = run("rupture", dir.path(), {"dt.srf"});
    EXPECT_EQ(refused.status, 65);
    EXPECT_EQ(refused.err, "exp-slipv: dt.srf:12: a DT other than the first point's 0.1 s: give --dt to resample every point to one step\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 1u);

    const Outcome resampled = run("rupture", dir.path(), {"--dt=0.05", "--export=srf-seissol", "dt.srf"});
    ASSERT_EQ(resampled.status, 0) << resampled.err;
    EXPECT_TRUE(has(resampled.out, " the samples resampled from DT 0.1 s (and others) to --dt 0.05 s, on the straight lines between them\n"))
        << resampled.out;
    const json out = inspected(dir.path(), "Exp_Rupture_seissol.srf");
    EXPECT_EQ(out.at("readers").at(1).at("verdict"), as_written);
    EXPECT_NEAR(out.at("moment_Nm").get<double>(), two_blocks_m0, 1e-6 * two_blocks_m0);

    struct Refusal {
        const char* name;
        std::string from, to, message;
    };
    const std::vector<Refusal> cases = {
        {"u3", "180.00 3.0000000e+01 5 0.0 0 0.0 0\n", "180.00 3.0000000e+01 5 0.0 0 1.0 1\n",
         "exp-slipv: f.srf:8: slip normal to the fault (u3, SLIP3 1 cm): no solver's layout carries it\n"},
        {"samples summing against the slip", "0.000000e+00 3.000000e+02 3.000000e+02\n", "0.000000e+00 -3.000000e+02 -3.000000e+02\n",
         "exp-slipv: f.srf:12: u1's samples give DT x sum = -60 cm, SLIP1 60 cm: no pulse gives that slip\n"},
    };
    for (const Refusal& c : cases) {
        TempDir here;
        std::string text = two_blocks;
        text.replace(text.find(c.from), c.from.size(), c.to + (c.name == std::string("u3") ? "1\n" : ""));
        write_file(here.file("f.srf"), text);
        const Outcome result = run("rupture", here.path(), {"f.srf"});
        EXPECT_EQ(result.status, 65) << c.name;
        EXPECT_EQ(result.err, c.message) << c.name;
        EXPECT_EQ(testing_support::directory_entries(here.path()).size(), 1u) << c.name;
    }
}

// Slip across the rake: u1 and u2 of one shape are one slip along rake +
// atan2(SLIP2, SLIP1), which SW4 takes (rake 180 + 45, SLIP1 30 sqrt 2 cm);
// of different shapes they go only to layouts that carry u2.
TEST(SrfModel, SlipAcrossTheRakeIsTurnedOrKeptApart) {
    const std::string across =
        "2.0\n"
        "PLANE 1\n"
        "-117.0000 34.0000 1 1 1.00 1.00\n"
        "90 60 0.00 0.00 0.50\n"
        "POINTS 1\n"
        "-117.000000 34.000000 0.50000 90.00 60.00 1.000000e+10 0.000000 0.1 3.000000e+05 2.700000e+00\n"
        "180.00 30 4 30 4 0.0 0\n"
        "0 150 150 0\n"
        "0 150 150 0\n";
    TempDir dir;
    write_file(dir.file("one.srf"), across);
    const Outcome turned = run("rupture", dir.path(), {"--export=srf-sw4", "one.srf"});
    ASSERT_EQ(turned.status, 0) << turned.err;
    EXPECT_TRUE(has(turned.out, " line 6: u1 and u2 of one shape at 1 point: one slip of length |(SLIP1, SLIP2)| along rake + atan2(SLIP2, SLIP1)"))
        << turned.out;
    const std::string sw4 = read_file(dir.file("Exp_Rupture_sw4.srf"));
    EXPECT_TRUE(has(sw4, "\n225.00 4.2426407e+01 4 0.0 0 0.0 0\n0.000000e+00 2.121320e+02 2.121320e+02 0.000000e+00\n")) << sw4;
    const json out = inspected(dir.path(), "Exp_Rupture_sw4.srf");
    EXPECT_EQ(out.at("readers").at(0).at("verdict"), as_written);
    const double m0 = 2.43e10 * 1e6 * 0.3 * std::sqrt(2.0);
    EXPECT_NEAR(out.at("moment_Nm").get<double>(), m0, 1e-6 * m0);

    TempDir apart;
    std::string different = across;
    different.replace(different.rfind("0 150 150 0\n"), 12, "0 100 200 0\n");
    write_file(apart.file("two.srf"), different);
    const Outcome refused = run("rupture", apart.path(), {"--export=srf-seissol,srf-sw4", "two.srf"});
    EXPECT_EQ(refused.status, 65);
    EXPECT_TRUE(has(refused.err, "exp-slipv: two.srf:6: slip in two directions (u1 and u2 of different shapes) cannot go to --export=srf-sw4"))
        << refused.err;
    ASSERT_EQ(run("rupture", apart.path(), {"--export=srf-seissol", "two.srf"}).status, 0);
    const json kept = inspected(apart.path(), "Exp_Rupture_seissol.srf");
    EXPECT_EQ(kept.at("readers").at(1).at("verdict"), as_written);
    EXPECT_NEAR(kept.at("moment_Nm").get<double>(), m0, 1e-6 * m0);
}

// Every readable SRF of ../shared, into every solver's layout: each read as
// written by its solver, with the input's M0 (to 1e-6), less the slip of
// points whose samples are all 0, which the run names.  The Instaseis
// layout carries no medium: its M0 is compared where the input has none.
TEST(SrfModel, RealFilesReachEverySolver) {
    const std::string shared = std::string(EXPSLIPV_SHARED_DIR) + "/real-srf";
    if (access(shared.c_str(), R_OK) != 0) GTEST_SKIP() << shared << " is not here";
    // Whose hypocentre: a PLANE's only where its segments count the points
    // (rtest's counts 25200 for 8 points, gauss2's 4 for 1).
    const std::vector<std::pair<const char*, const char*>> files = {
        {"rtest.srf", "the earliest subfault"}, {"gauss2.srf", "the earliest subfault"},
        {"m5.5-5.6x5.6.s200.0.v5.1.srf", "the model"}, {"strike_slip_eq_2pts.srf", "the earliest subfault"},
        {"point_source_v2.srf", "the model"}, {"test_ucsb.srf", "the model"}};
    for (const auto& [name, hypocentre] : files) {
        TempDir dir;
        const std::string path = shared + "/" + name;
        const json input = inspected(dir.path(), path);
        const bool medium = input.at("points_at_rigidity_option").get<std::uint64_t>() == 0;
        const Outcome converted = run("rupture", dir.path(), {"--export=srf-sw4,srf-seissol,srf-instaseis", "--report", path});
        ASSERT_EQ(converted.status, 0) << name << "\n" << converted.err;
        const json report = json::parse(read_file(dir.file("Exp_Rupture_Report.json")));
        EXPECT_EQ(report.at("rupture").at("hypocentre").at("from"), hypocentre) << name;
        double dropped = 0.0;
        for (const json& d : report.at("rupture").at("read_as")) {
            const std::string text = d.at("text");
            const std::size_t at = text.find("written without that slip (");
            if (at != std::string::npos) dropped = std::stod(text.substr(at + 27));
        }
        if (name == std::string("test_ucsb.srf")) {
            EXPECT_GT(dropped, 0.0) << "80 points give slip and every sample 0";
        }
        const double m0 = input.at("moment_Nm").get<double>() - dropped;
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const json out = inspected(dir.path(), "Exp_Rupture_" + layouts[i] + ".srf");
            EXPECT_EQ(out.at("readers").at(i).at("verdict"), as_written) << name << " for " << readers[i];
            if (i < 2 || !medium) {
                EXPECT_NEAR(out.at("moment_Nm").get<double>(), m0, 1e-6 * m0) << name << " for " << readers[i];
            }
        }
    }
}

}  // namespace
