// The inspector on CMTSOLUTION lists, end to end: lists written here from
// the solver's rules, the tensors from Aki & Richards' double couple worked
// out here in long double, the Gaussians' moment rate from its closed form;
// each finding by a small list that shows it, and the program's own lists
// read back "as written" with the rupture's M0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmtsolution/moment_tensor.hpp"
#include "support/child.hpp"
#include "support/csv_records.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::Outcome;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using Wide = long double;
// The reference tensors are worked out in long double, so their own rounding sits well below the
// 1e-9 and 1e-12 relative tolerances the doubles read back from the program are held to.
constexpr Wide pi = std::numbers::pi_v<Wide>;
// The time limit handed to every run of the program that these tests start.
constexpr int timeout_ms = 120000;

// The build supplies this directory; the last test looks in it for a real model and skips when the
// model is not there.
std::string shared_dir() { return EXPSLIPV_SHARED_DIR; }

// Every run of the program goes through here, with the same time limit and an empty fourth
// argument.
Outcome run(const std::string& mode, const std::string& dir, std::vector<std::string> args) {
    return testing_support::run_mode(mode, dir, std::move(args), {}, timeout_ms);
}

// Parses a CSV field. An empty field, or one with anything after the number, fails the test, but
// the value strtod reached is still returned: "1.5x" gives 1.5 and a failure.
double num(const std::string& field) {
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: '" << field << "'";
    return v;
}

// --- Aki & Richards' double couple in north, east, down ---------------------

struct Ned {
    // The six independent parts of the symmetric tensor, with x north, y east and z down.
    Wide xx, yy, zz, xy, xz, yz;
};

// Angles in degrees are turned to radians first. For example, strike 0, dip 90, rake 0 (a vertical
// strike-slip plane striking north) leaves only xy = m0, up to the long double rounding of
// cos(pi/2).
Ned aki_richards(Wide strike, Wide dip, Wide rake, Wide m0) {
    const Wide f = strike * pi / 180, d = dip * pi / 180, l = rake * pi / 180;
    using std::cos, std::sin;
    return {-m0 * (sin(d) * cos(l) * sin(2 * f) + sin(2 * d) * sin(l) * sin(f) * sin(f)),
            m0 * (sin(d) * cos(l) * sin(2 * f) - sin(2 * d) * sin(l) * cos(f) * cos(f)),
            m0 * sin(2 * d) * sin(l),
            m0 * (sin(d) * cos(l) * cos(2 * f) + sin(2 * d) * sin(l) * sin(2 * f) / 2),
            -m0 * (cos(d) * cos(l) * cos(f) + cos(2 * d) * sin(l) * sin(f)),
            -m0 * (cos(d) * cos(l) * sin(f) - cos(2 * d) * sin(l) * cos(f))};
}

// Harvard's r up, t south, p east: rr = zz, tt = xx, pp = yy, rt = xz,
// rp = -yz, tp = -xy.
exp_slipv::HarvardTensor harvard(const Ned& m) {
    // The signs follow from r = -z, t = -x and p = y: rt = (-z)(-x) = xz, rp = (-z)y = -yz, tp =
    // (-x)y = -xy. The mapping is done in long double, and each part is rounded to double only at
    // the end.
    return {double(m.zz), double(m.xx), double(m.yy), double(m.xz), double(-m.yz), double(-m.xy)};
}

// The largest absolute difference over the six parts, taken in long double. Callers compare it
// against a tolerance scaled by m0.
double largest_difference(const Ned& a, const Ned& b) {
    return double(std::max({std::fabs(a.xx - b.xx), std::fabs(a.yy - b.yy), std::fabs(a.zz - b.zz), std::fabs(a.xy - b.xy),
                            std::fabs(a.xz - b.xz), std::fabs(a.yz - b.yz)}));
}

// Either nodal plane of a double couple gives its tensor back; checked by
// the formulas, since the other plane's angles differ.
TEST(CmtInspection, TheNodalPlaneGivesTheTensorBackAtEveryOrientation) {
    // The planes reach the edges of the ranges: dips near 0 and near 90, rakes near and at 180,
    // and strikes near 360.
    const std::vector<std::array<double, 3>> planes = {
        {0, 90, 0}, {30, 45, 90}, {200, 10, -45}, {359, 89.9, 179}, {12.5, 0.01, 60}, {271, 18, 110},
        {90, 60, -90}, {145, 33, 180}, {5, 89.999, -1}, {300, 70, 20}, {0, 45, 0}, {180, 30, -170}};
    for (const auto& [strike, dip, rake] : planes) {
        const Wide m0 = 3.2e24L;
        const Ned m = aki_richards(strike, dip, rake, m0);
        // Each plane is taken through the Harvard doubles and back through tensor_axes, which
        // gives the scalar moment, the departure from a double couple and one nodal plane.
        const exp_slipv::TensorAxes axes = exp_slipv::tensor_axes(harvard(m));
        const std::string what = std::to_string(strike) + "/" + std::to_string(dip) + "/" + std::to_string(rake);
        EXPECT_NEAR(axes.moment, double(m0), 1e-12 * double(m0)) << what;
        EXPECT_LT(axes.departure, 1e-9) << what;
        const exp_slipv::NodalPlane& p = axes.plane;
        // The plane must come back in the ranges strike [0, 360), dip [0, 90] and rake (-180,
        // 180].
        EXPECT_TRUE(p.strike_deg >= 0 && p.strike_deg < 360 && p.dip_deg >= 0 && p.dip_deg <= 90 && p.rake_deg > -180 &&
                    p.rake_deg <= 180)
            << what << ": " << p.strike_deg << " " << p.dip_deg << " " << p.rake_deg;
        // The plane returned may be the auxiliary one, or other angles for the same mechanism. So
        // it is checked by rebuilding its tensor, not by comparing angles.
        EXPECT_LT(largest_difference(aki_richards(p.strike_deg, p.dip_deg, p.rake_deg, m0), m), 1e-9 * double(m0))
            << what << " gave " << p.strike_deg << " " << p.dip_deg << " " << p.rake_deg;
    }
}

TEST(CmtInspection, DeparturesFromADoubleCoupleAndTheScalarMoment) {
    // A pure CLVD (2, -1, -1), an explosion, and a zero tensor.
    EXPECT_NEAR(exp_slipv::tensor_axes({2, -1, -1, 0, 0, 0}).departure, 0.5, 1e-12);
    // An isotropic tensor counts as the largest departure, 1, against 0.5 for the CLVD.
    EXPECT_NEAR(exp_slipv::tensor_axes({1, 1, 1, 0, 0, 0}).departure, 1.0, 1e-12);
    // A zero tensor must give a moment of exactly zero.
    EXPECT_EQ(exp_slipv::tensor_axes({}).moment, 0.0);
    // sqrt(sum of the nine squared / 2): the off-diagonals count twice.
    EXPECT_DOUBLE_EQ(exp_slipv::scalar_moment({1, 2, 3, 4, 5, 6}), std::sqrt((1 + 4 + 9) / 2.0 + 16 + 25 + 36));
    // Large and small moments alike: no square under- or overflows.
    for (const double m0 : {1e-300, 1e300}) {
        // In double, the squares of parts near 1e-300 fall to zero and those near 1e300 overflow.
        // The moment still has to come back to within 1e-12 of m0.
        const exp_slipv::TensorAxes a = exp_slipv::tensor_axes(harvard(aki_richards(30, 40, 50, m0)));
        // The ratio is checked rather than the difference, so one tolerance serves both extremes.
        EXPECT_NEAR(a.moment / m0, 1.0, 1e-12);
        EXPECT_LT(a.departure, 1e-9);
    }
}

// --- lists written here --------------------------------------------------------

struct Block {
    // The header every block gets unless changed. Its date and time are later read back as the
    // event's origin, 2015-09-16 22:54:32.86.
    std::string pde = "PDE 2015 09 16 22 54 32.86 -31.5700 -71.6700 22.40 8.3 8.3 test";
    double time_shift = 1.5, half_duration = 2.0, lat = -31.2, lon = -71.9, depth = 18.5;
    // Moments are in dyne cm: 1e25 dyne cm is 1e18 N m, a factor of 1e7.
    double strike = 10, dip = 20, rake = 110, m0_dyne_cm = 1e25;
    // Setting it adds a 14th line to the block, which moves the line numbers of every later block.
    std::string function;  // a 14th line where not empty
};

// Ten significant digits in exponent form. A written tensor part is then off by at most about
// 5e-10 of itself, under the 1e-8 and 1e-9 checks made on it.
std::string e(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9e", v);
    return text;
}

// The lines of one block in the solver's order: the PDE header, the event name numbered from 1,
// time shift, half duration, latitude, longitude, depth, then the six Harvard parts of the block's
// double couple. std::to_string writes the scalar fields with six decimals.
std::vector<std::string> block_lines(const Block& b, int number) {
    const exp_slipv::HarvardTensor t = harvard(aki_richards(b.strike, b.dip, b.rake, b.m0_dyne_cm));
    std::vector<std::string> lines = {b.pde,
                                      "event name:     test_" + std::to_string(number),
                                      "time shift:     " + std::to_string(b.time_shift),
                                      "half duration:  " + std::to_string(b.half_duration),
                                      "latorUTM:       " + std::to_string(b.lat),
                                      "longorUTM:      " + std::to_string(b.lon),
                                      "depth:          " + std::to_string(b.depth),
                                      "Mrr:      " + e(t.mrr),
                                      "Mtt:      " + e(t.mtt),
                                      "Mpp:      " + e(t.mpp),
                                      "Mrt:      " + e(t.mrt),
                                      "Mrp:      " + e(t.mrp),
                                      "Mtp:      " + e(t.mtp)};
    if (!b.function.empty()) lines.push_back(b.function);
    return lines;
}

// The blocks are written one after another. With 13-line blocks, zero-based line k of block b is
// at index 13 b + k; for example, index 20 is the second block's Mrr.
std::vector<std::string> list_lines(const std::vector<Block>& blocks) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        for (std::string& l : block_lines(blocks[i], int(i + 1))) lines.push_back(std::move(l));
    return lines;
}

// Each line is ended with a newline, the last one too.
std::string text_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// Writes the list as CMTSOLUTION, overwriting any earlier one, so a test can reuse one directory.
// The report flag and file name are appended after the caller's options. On a nonzero exit it
// records a failure and returns an empty JSON value; otherwise it returns the report's cmtsolution
// part.
nlohmann::json inspect_report(TempDir& dir, const std::string& list, std::vector<std::string> args, Outcome* outcome = nullptr) {
    write_file(dir.file("CMTSOLUTION"), list);
    args.push_back("--report");
    args.push_back("CMTSOLUTION");
    const Outcome result = run("inspect", dir.path(), args);
    if (outcome) *outcome = result;
    EXPECT_EQ(result.status, 0) << result.err;
    if (result.status != 0) return {};
    return nlohmann::json::parse(read_file(dir.file("Exp_Inspect_Report.json")))["cmtsolution"];
}

// A finding name seen twice keeps only its last record. So a count of 1 here shows only that the
// finding is present.
std::map<std::string, nlohmann::json> findings_of(const nlohmann::json& report) {
    std::map<std::string, nlohmann::json> found;
    for (const auto& f : report["findings"]) found[f["finding"].get<std::string>()] = f;
    return found;
}

// In these tests, reader 0 is the one the cases call the built-in function, and reader 1 is the
// external reader of function files.
std::string verdict(const nlohmann::json& report, int reader) { return report["readers"][reader]["verdict"]; }

TEST(CmtInspection, AListWrittenByTheRulesIsReadAsWrittenWithItsMomentAndPlanes) {
    TempDir dir;
    std::vector<Block> blocks(3);
    // The second block gets its own mechanism, moment and time shift; the third gets a vertical
    // plane and a shallow depth.
    blocks[1].strike = 200, blocks[1].dip = 75, blocks[1].rake = -20, blocks[1].m0_dyne_cm = 3e24, blocks[1].time_shift = 4.0;
    blocks[2].strike = 0, blocks[2].dip = 90, blocks[2].rake = 0, blocks[2].m0_dyne_cm = 5e23, blocks[2].depth = 0.5;
    // Fortran writes D exponents; the solver reads them.
    std::vector<std::string> lines = list_lines(blocks);
    // Index 20 is the second block's Mrr, rewritten with the same value, so the moment sums below
    // are unchanged.
    lines[20] = "Mrr:      " + e(harvard(aki_richards(200, 75, -20, 3e24)).mrr);
    // The label "Mrr:" holds no 'e', so only the exponent letter changes.
    for (char& c : lines[20])
        if (c == 'e') c = 'D';
    Outcome outcome;
    const nlohmann::json r = inspect_report(dir, text_of(lines), {}, &outcome);
    EXPECT_EQ(r["block_lines"], 13);
    EXPECT_EQ(r["sources"], 3);
    EXPECT_TRUE(r["findings"].empty()) << r["findings"].dump();
    // The list's total moment in N m: 1.35e25 dyne cm / 1e7 = 1.35e18.
    const double m0 = (1e25 + 3e24 + 5e23) / 1e7;
    EXPECT_NEAR(double(r["moment_Nm"]), m0, 1e-9 * m0);
    // Mw = 2/3 (log10 M0 - 9.1). For 1.35e18 that is 2/3 (18.1303 - 9.1), about 6.020.
    EXPECT_NEAR(double(r["mw"]), 2.0 / 3.0 * (std::log10(m0) - 9.1), 1e-9);
    EXPECT_EQ(verdict(r, 0), "reads it as written");
    // A list without function lines reads with readers 0 and 2 and not with reader 1; the
    // function-file test shows the reverse.
    EXPECT_EQ(verdict(r, 1), "cannot read it");
    EXPECT_EQ(verdict(r, 2), "reads it as written");
    EXPECT_EQ(r["event"]["origin"], "2015-09-16 22:54:32.86");
    // The sources' table: positions, times, and a plane whose double
    // couple is the block's tensor.
    const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_Sources.csv")));
    ASSERT_EQ(rows.size(), 3u);
    double sum = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& row = rows[i];
        // The first column is the source's first line, numbered from 1: 1, 14 and 27 for three
        // 13-line blocks.
        EXPECT_EQ(num(row[0]), double(1 + 13 * i));
        EXPECT_NEAR(num(row[3]), blocks[i].depth, 1e-9);
        EXPECT_NEAR(num(row[4]), blocks[i].time_shift, 1e-9);
        const Wide m = blocks[i].m0_dyne_cm;
        // Columns 6 to 8 give a plane, compared through its tensor since it may be either nodal
        // plane. The tolerance is looser than the round-trip test's because the tensor went
        // through text.
        const Ned from_plane = aki_richards(num(row[6]), num(row[7]), num(row[8]), m);
        EXPECT_LT(largest_difference(from_plane, aki_richards(blocks[i].strike, blocks[i].dip, blocks[i].rake, m)), 1e-8 * double(m))
            << i;
        // Column 10 is the source's own moment in N m; over the sources these must add up to the
        // list's total.
        sum += num(row[10]);
    }
    EXPECT_NEAR(sum, m0, 1e-9 * m0);
    // The console names the kind of list and the file.
    EXPECT_NE(outcome.out.find(" CMTSOLUTION list CMTSOLUTION\n"), std::string::npos) << outcome.out;
}

// A subfault written as a source per slip direction: the two tensors at
// one place sum to the double couple of the slip vector, 3 and 4 making 5.
TEST(CmtInspection, SourcesAtOnePlaceSumToTheMomentOfTheirSlipVector) {
    TempDir dir;
    std::vector<Block> blocks(3);
    // The first two blocks share strike, dip and place, with rakes 90 degrees apart, so their slip
    // vectors are orthogonal. The two tensors add to one double couple of moment 5e25 dyne cm, not
    // 7e25.
    blocks[0].rake = 30, blocks[0].m0_dyne_cm = 3e25;
    blocks[1].rake = 120, blocks[1].m0_dyne_cm = 4e25, blocks[1].time_shift = 2.5;
    blocks[2].lat = -31.3, blocks[2].m0_dyne_cm = 1e25;  // a place of its own
    Outcome outcome;
    const nlohmann::json r = inspect_report(dir, text_of(list_lines(blocks)), {}, &outcome);
    // The scalar moments add to 3 + 4 + 1 = 8e18 N m. Summed as tensors by place, they give 5 + 1
    // = 6e18.
    EXPECT_NEAR(double(r["moment_Nm"]), 8e18, 1e-9 * 8e18);
    EXPECT_NEAR(double(r["moment_of_tensors_summed_by_place_Nm"]), 6e18, 1e-9 * 6e18);
    EXPECT_EQ(r["places_with_several_sources"], 1);
    EXPECT_NE(outcome.out.find(" Places holding more than one source = 1 "), std::string::npos) << outcome.out;
}

// The Gaussians the solver forms: each source's moment as a Gaussian at its
// time shift less the earliest, deviation half duration / 2.3023, a half
// duration under 5 DT raised to 5 DT.
TEST(CmtInspection, TheMomentRateIsTheSolversGaussians) {
    TempDir dir;
    std::vector<Block> blocks(2);
    blocks[0].time_shift = 3.0, blocks[0].half_duration = 1.2, blocks[0].m0_dyne_cm = 2e25;
    // A half duration of 0.1 is under 5 DT = 0.25, so it is raised to 0.25.
    blocks[1].time_shift = 5.5, blocks[1].half_duration = 0.1, blocks[1].m0_dyne_cm = 1e25;  // under 5 DT
    const double dt = 0.05;
    const nlohmann::json r = inspect_report(dir, text_of(list_lines(blocks)), {"--dt=0.05"});
    EXPECT_EQ(findings_of(r).count("short_half_duration"), 1u);
    EXPECT_EQ(verdict(r, 0), "reads it, but");
    const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
    ASSERT_GT(rows.size(), 100u);
    // The deviations are 1.2 / 2.3023, about 0.521 s, and 0.25 / 2.3023, about 0.109 s.
    const Wide s0 = 1.2L / 2.3023L, s1 = (5 * dt) / 2.3023L;
    double peak = 0, worst = 0;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const Wide t = num(rows[k][0]);
        // Each normalised Gaussian has an area equal to the source's moment in N m. The first is
        // centred at 0 (3 s less the earliest, 3 s); the second at 2.5 s (5.5 - 3).
        const Wide g0 = 2e18L / (s0 * std::sqrt(2 * pi)) * std::exp(-(t * t) / (2 * s0 * s0));
        const Wide g1 = 1e18L / (s1 * std::sqrt(2 * pi)) * std::exp(-((t - 2.5L) * (t - 2.5L)) / (2 * s1 * s1));
        worst = std::max(worst, std::fabs(num(rows[k][1]) - double(g0 + g1)));
        peak = std::max(peak, double(g0 + g1));
    }
    // The worst error must be under 1e-9 of the curve's peak, not of each sample.
    EXPECT_LT(worst, 1e-9 * peak);
}

// Each finding by a list that shows it, with its first line and what each
// reader makes of the list.
TEST(CmtInspection, EachFindingIsShownWithItsLine) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> change;
        std::vector<std::string> args;
        const char* finding;
        long line;
        // The verdict of reader 0.
        const char* cartesian;  // the built-in function's verdict
    };
    // Builds a change that replaces the line at a zero-based index. The index and text are
    // captured by copy, so the change outlives the call.
    const auto set = [](std::size_t at, std::string text) { return [at, text](std::vector<std::string>& l) { l[at] = text; }; };
    const std::vector<Case> cases = {
        {"a blank line at the end", [](auto& l) { l.push_back(""); }, {}, "blank_line", 27, "cannot read it"},
        {"a blank line between blocks", [](auto& l) { l.insert(l.begin() + 13, "   "); }, {}, "blank_line", 14, "cannot read it"},
        {"one line too few", [](auto& l) { l.pop_back(); }, {}, "line_count", 25, "cannot read it"},
        {"no such month", set(13, "PDE 2015 13 16 22 54 32.86 -31.57 -71.67 22.4 8.3 8.3 x"), {}, "invalid_date", 14, "cannot read it"},
        {"a 29th of February off a leap year", set(0, "PDE 2015 02 29 22 54 32.86 -31.57 -71.67 22.4 8.3 8.3 x"), {}, "invalid_date", 1,
         "cannot read it"},
        {"a short PDE line", set(0, "PDE 2015 09 16 22 54 32.86"), {}, "pde_fields", 1, "cannot read it"},
        {"a word for a tensor value", set(20, "Mrr:      1.0x25"), {}, "not_number", 21, "cannot read it"},
        {"nothing after the colon", set(2, "time shift:"), {}, "not_number", 3, "cannot read it"},
        {"labels swapped", [](auto& l) { std::swap(l[7], l[8]); }, {}, "label_out_of_order", 8, "reads it, but"},
        {"latitude for latorUTM is no finding, longitude without its colon is",
         [](auto& l) { l[4] = "latitude: -31.2"; l[5] = "longitude -71.9"; }, {}, "label_out_of_order", 6, "cannot read it"},
        {"far from a double couple", set(7, "Mrr:      -5.0e24"), {}, "not_double_couple", 1, "reads it as written"},
        {"all zeros", [](auto& l) { for (int k = 7; k < 13; ++k) l[k] = l[k].substr(0, 10) + "0.0"; }, {}, "zero_tensor", 1,
         "reads it as written"},
        {"above the surface", set(19, "depth:          -0.5"), {}, "negative_depth", 14, "reads it, but"},
        {"a half duration under 5 DT", set(3 + 13, "half duration:  0.2"), {"--dt=0.1"}, "short_half_duration", 14, "reads it, but"},
        {"a line over 256 characters", set(1, "event name: " + std::string(300, 'x')), {}, "long_line", 2, "reads it, but"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Each case starts from two fresh default blocks in a fresh directory.
        std::vector<std::string> lines = list_lines(std::vector<Block>(2));
        c.change(lines);
        const nlohmann::json r = inspect_report(dir, text_of(lines), c.args);
        const auto found = findings_of(r);
        ASSERT_EQ(found.count(c.finding), 1u) << c.name << ": " << r["findings"].dump();
        // Only the first line the finding lists is checked.
        EXPECT_EQ(found.at(c.finding)["lines"][0], c.line) << c.name;
        EXPECT_EQ(verdict(r, 0), c.cartesian) << c.name << ": " << r["readers"][0].dump();
    }
}

// --- function files ------------------------------------------------------------

std::string function_text(const std::vector<double>& values) {
    // A comment line first, then one value per line with six decimals.
    std::string text = "# a comment the solver skips\n";
    for (double v : values) text += std::to_string(v) + "\n";
    return text;
}

TEST(CmtInspection, FunctionFilesAreCheckedAndTheirMomentRateFormed) {
    struct Case {
        const char* name;
        // When empty, no file is written for the second source.
        std::vector<double> second;  // the second source's function; empty: no file
        const char* finding;          // empty: none
        const char* external;         // the external reader's verdict
    };
    // Starts at 0 and ends at 1.
    const std::vector<double> ramp = {0, 0, 0.25, 0.75, 1, 1};
    const std::vector<Case> cases = {
        {"both whole", ramp, "", "reads it as written"},
        {"missing", {}, "function_missing", "cannot read it"},
        {"shorter than the longest", {0, 0.5, 1, 1}, "function_short", "cannot read it"},
        {"a jump at the start", {0.5, 0.5, 0.75, 0.9, 1, 1}, "function_not_zero_at_start", "reads it, but"},
        {"not at 1 at the end", {0, 0, 0.25, 0.5, 0.75, 0.9}, "function_not_final_at_end", "reads it, but"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Both functions are named under STF, so that directory must exist before the files are
        // written.
        ASSERT_EQ(::mkdir(dir.file("STF").c_str(), 0755), 0);
        std::vector<Block> blocks(2);
        blocks[0].function = "STF/one";
        blocks[1].function = "STF/two";
        // The second source is 3e25 dyne cm, that is 3e18 N m; the first is 1e18 N m.
        blocks[1].m0_dyne_cm = 3e25;
        write_file(dir.file("STF/one"), function_text(ramp));
        if (!c.second.empty()) write_file(dir.file("STF/two"), function_text(c.second));
        const nlohmann::json r = inspect_report(dir, text_of(list_lines(blocks)), {"--dt=0.5"});
        EXPECT_EQ(r["block_lines"], 14) << c.name;
        const auto found = findings_of(r);
        if (*c.finding) {
            ASSERT_EQ(found.count(c.finding), 1u) << c.name << ": " << r["findings"].dump();
            EXPECT_EQ(found.at(c.finding)["lines"][0], 28) << c.name;  // the second block's 14th line
        } else {
            EXPECT_TRUE(found.empty()) << c.name << ": " << r["findings"].dump();
        }
        EXPECT_EQ(verdict(r, 1), c.external) << c.name;
        // With function lines in the list, only reader 1 can read it.
        EXPECT_EQ(verdict(r, 0), "cannot read it") << c.name;
        EXPECT_EQ(verdict(r, 2), "cannot read it") << c.name;
        // No rate is checked when the second function is missing.
        if (c.second.empty()) continue;
        // M0 (f_k - f_(k-1)) / dt at k dt, summed over the sources.
        const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
        ASSERT_EQ(rows.size(), ramp.size()) << c.name;
        for (std::size_t k = 0; k < ramp.size(); ++k) {
            // The rate is the step of each function over 0.5 s. With both functions the ramp, step
            // 3 is (1e18 x 0.5 + 3e18 x 0.5) / 0.5 = 4e18.
            const double step1 = ramp[k] - (k ? ramp[k - 1] : 0.0);
            // Past the end of a shorter function, no further step is counted.
            const double step2 = k < c.second.size() ? c.second[k] - (k ? c.second[k - 1] : 0.0) : 0.0;
            const double expected = (1e18 * step1 + 3e18 * step2) / 0.5;
            EXPECT_NEAR(num(rows[k][0]), 0.5 * double(k), 1e-12) << c.name;
            EXPECT_NEAR(num(rows[k][1]), expected, 1e-9 * 8e18) << c.name << " at " << k;
        }
        if (std::string(c.external) != "cannot read it") {
            // Reader 1's moment uses each function's last value. For the case that ends at 0.9,
            // that is 1e18 + 2.7e18 = 3.7e18.
            EXPECT_NEAR(double(r["readers"][1]["moment_Nm"]), 1e18 * ramp.back() + 3e18 * c.second.back(), 1e-9 * 4e18) << c.name;
        }
    }
}

// "reuse": source 1's function moved by the time shift in whole steps.
TEST(CmtInspection, ReusedFunctionsMoveSourceOnesByWholeSteps) {
    TempDir dir;
    std::vector<Block> blocks(2);
    blocks[0].function = "one", blocks[0].time_shift = 0;
    // 1.04 / 0.5 = 2.08 steps, taken as 2.
    blocks[1].function = "reuse", blocks[1].time_shift = 1.04;  // 2 steps of 0.5, rounded
    write_file(dir.file("one"), function_text({0, 0.5, 1}));
    const nlohmann::json r = inspect_report(dir, text_of(list_lines(blocks)), {"--dt=0.5"});
    EXPECT_EQ(r["reused_functions"], 1);
    EXPECT_EQ(verdict(r, 1), "reads it, but");  // versions that know 'reuse'
    const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
    // Source one's function {0, 0.5, 1} rises 0.5 in each of steps 1 and 2, a rate of 1e18 N m/s.
    // Shifted by two steps, the reused copy rises in steps 3 and 4.
    const std::vector<double> expected = {0, 1e18, 1e18, 1e18, 1e18};  // 0.5 a step over 0.5 s, the second from step 2
    ASSERT_EQ(rows.size(), expected.size());
    // An absolute tolerance of 1e3, tiny beside rates of 1e18.
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(num(rows[k][1]), expected[k], 1e3) << k;

    // 'reuse' in the first block has nothing to reuse.
    blocks[0].function = "reuse";
    // The same directory is used again; the list file is overwritten.
    const nlohmann::json first = inspect_report(dir, text_of(list_lines(blocks)), {"--dt=0.5"});
    EXPECT_EQ(findings_of(first).count("reuse_in_first_block"), 1u);
    EXPECT_EQ(verdict(first, 1), "cannot read it");
}

// USGS's download holds north, east, down under Harvard's labels:
// --convention=ned reads it as it was written.
TEST(CmtInspection, TheNedConventionReadsUsgsDownloadsAsWritten) {
    TempDir dir;
    const Ned m = aki_richards(15, 18, 105, 4e26);
    std::vector<std::string> lines = list_lines(std::vector<Block>(1));
    // The NED parts in order xx, yy, zz, xy, xz, yz, written under the Harvard labels Mrr to Mtp.
    const double ned[] = {double(m.xx), double(m.yy), double(m.zz), double(m.xy), double(m.xz), double(m.yz)};
    const char* labels[] = {"Mrr", "Mtt", "Mpp", "Mrt", "Mrp", "Mtp"};
    // Indices 7 to 12 are the single block's tensor lines.
    for (int k = 0; k < 6; ++k) lines[7 + k] = std::string(labels[k]) + ":      " + e(ned[k]);
    for (const bool as_ned : {true, false}) {
        const nlohmann::json r = inspect_report(dir, text_of(lines), as_ned ? std::vector<std::string>{"--convention=ned"}
                                                                            : std::vector<std::string>{});
        const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_Sources.csv")));
        ASSERT_EQ(rows.size(), 1u);
        const double difference = largest_difference(aki_richards(num(rows[0][6]), num(rows[0][7]), num(rows[0][8]), 4e26), m);
        if (as_ned) {
            EXPECT_LT(difference, 1e-8 * 4e26);
        } else {
            // Read with Harvard's axes, the same numbers give a mechanism at least 0.1 m0 away in
            // some part.
            EXPECT_GT(difference, 0.1 * 4e26);  // read as Harvard: another mechanism
        }
        EXPECT_EQ(r["convention"], as_ned ? "ned" : "harvard");
    }
    const Outcome bad = run("inspect", dir.path(), {"--convention=nwu", "CMTSOLUTION"});
    // An unknown convention is refused with status 64 before anything is read.
    EXPECT_EQ(bad.status, 64);
    // Only the first line of the error output is compared.
    EXPECT_EQ(bad.err.substr(0, bad.err.find('\n')),
              "exp-slipv: invalid value 'nwu' for --convention: the conventions are harvard and ned");
}

// Told by content, whatever the name; CRLF and a byte-order mark as any
// editor leaves them.
TEST(CmtInspection, AListIsToldByItsContent) {
    TempDir dir;
    // A UTF-8 byte-order mark opens the file, and every line ends in CRLF.
    std::string text = "\xEF\xBB\xBF";
    for (const std::string& l : list_lines(std::vector<Block>(2))) text += l + "\r\n";
    write_file(dir.file("fault.srf"), text);
    // Run directly, as inspect_report always names the file CMTSOLUTION.
    const Outcome result = run("inspect", dir.path(), {"--report", "fault.srf"});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json r = nlohmann::json::parse(read_file(dir.file("Exp_Inspect_Report.json")))["cmtsolution"];
    EXPECT_EQ(r["sources"], 2);
    EXPECT_TRUE(r["findings"].empty()) << r["findings"].dump();
}

// A list whose moment rate cannot be formed is refused before any file is
// written; a function file's place taken by a FIFO is not waited on.
TEST(CmtInspection, HostileListsAreRefusedOrReadWithoutWaiting) {
    TempDir dir;
    std::vector<Block> blocks(2);
    // A shift of 1e12 s at dt 0.001 would need about 1e15 samples.
    blocks[1].time_shift = 1e12;
    write_file(dir.file("CMTSOLUTION"), text_of(list_lines(blocks)));
    const Outcome far = run("inspect", dir.path(), {"--dt=0.001", "CMTSOLUTION"});
    // Refused with status 65, and the message names the file.
    EXPECT_EQ(far.status, 65) << far.err;
    EXPECT_EQ(far.err.rfind("exp-slipv: CMTSOLUTION: the moment rate would need more than", 0), 0u) << far.err;
    EXPECT_FALSE(testing_support::file_exists(dir.file("Exp_Inspect_MomentRate.csv")));

    blocks[1].time_shift = 2;
    // The first function's path will be a FIFO, and the second block reuses it.
    blocks[0].function = "fifo", blocks[1].function = "reuse";
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    const nlohmann::json r = inspect_report(dir, text_of(list_lines(blocks)), {"--dt=0.1"});
    // The FIFO is reported as a missing function, and the run finishes rather than blocking until
    // the time limit.
    EXPECT_EQ(findings_of(r).count("function_missing"), 1u) << r["findings"].dump();
}

// --- the program's own lists -----------------------------------------------------

// The lists the rupture mode writes are read as written by their target,
// with the rupture's M0; with --dt the function files' moment is the
// rupture's moment function.
TEST(CmtInspection, TheProgramsOwnListsAreReadAsWrittenWithTheRupturesMoment) {
    const std::string model = shared_dir() + "/real-models/us20003k7a.fsp";
    if (!testing_support::file_exists(model)) GTEST_SKIP() << "no " << model << ": the shared reference files are absent";
    TempDir dir;
    // The rupture mode writes both lists, the function files under Exp_Rupture_STF, its report and
    // its moment rate, all on a 0.1 s grid.
    const Outcome made = run("rupture", dir.path(), {"--export=cmtsolution,cmtsolution-stf", "--dt=0.1", "--report",
                                                     "--stf-path=Exp_Rupture_STF", model});
    ASSERT_EQ(made.status, 0) << made.err;
    const nlohmann::json rupture = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")));
    const double m0 = rupture["rupture"]["moment_Nm"];
    const double first_onset = rupture["rupture"]["first_onset_s"];
    const auto moment_rows = testing_support::records(read_file(dir.file("Exp_MomentRate.csv")));
    struct Case {
        const char* list;
        int reader;
    };
    // The plain list is checked with reader 0, and the list with function files with reader 1.
    for (const Case c : {Case{"Exp_Rupture_CMTSOLUTION", 0}, Case{"Exp_Rupture_CMTSOLUTION_STF", 1}}) {
        const Outcome looked = run("inspect", dir.path(), {"--dt=0.1", "--report", c.list});
        ASSERT_EQ(looked.status, 0) << looked.err;
        const nlohmann::json r = nlohmann::json::parse(read_file(dir.file("Exp_Inspect_Report.json")))["cmtsolution"];
        EXPECT_TRUE(r["findings"].empty()) << c.list << ": " << r["findings"].dump();
        EXPECT_EQ(verdict(r, c.reader), "reads it as written") << c.list;
        EXPECT_NEAR(double(r["readers"][c.reader]["moment_Nm"]), m0, 1e-6 * m0) << c.list;
        EXPECT_NEAR(double(r["moment_Nm"]), m0, 1e-6 * m0) << c.list;
        if (c.reader != 1) continue;
        // The files' grid starts at the earliest onset; the moment column
        // at each of its times is the rupture's moment there.
        const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
        std::map<long, double> rupture_moment;
        // The rupture's moment, column 2, keyed by its time in whole 0.1 s steps.
        for (const auto& row : moment_rows) rupture_moment[std::lround(num(row[0]) / 0.1)] = num(row[2]);
        ASSERT_GT(rows.size(), 100u);
        double worst = 0;
        std::size_t compared = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const long at = std::lround(num(rows[k][0]) / 0.1);
            // The inspector's times start at the earliest onset, so they are shifted by that many
            // steps before matching.
            const auto found = rupture_moment.find(at + std::lround(first_onset / 0.1));
            if (found == rupture_moment.end()) continue;
            worst = std::max(worst, std::fabs(num(rows[k][2]) - found->second));
            ++compared;
        }
        // At least 100 times must be matched, so that a grid offset cannot pass by matching almost
        // nothing.
        EXPECT_GT(compared, 100u);
        EXPECT_LT(worst, 1e-6 * m0);
    }
}

}  // namespace
