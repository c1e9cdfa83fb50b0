// The inspector end to end, as a user runs it: SRF files written here by
// hand (one for each finding and each reader's failure) or by the rupture
// mode, the program run on them in a temporary directory, and what it
// prints and writes checked against values worked out here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "support/child.hpp"
#include "support/csv_records.hpp"
#include "support/temp_dir.hpp"

namespace {

using nlohmann::json;
using testing_support::ChildOptions;
using testing_support::Outcome;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using L = long double;
constexpr int timeout_ms = 120000;

Outcome inspect(const std::string& dir, std::vector<std::string> args, ChildOptions options = {}) {
    return testing_support::run_mode("inspect", dir, std::move(args), std::move(options), timeout_ms);
}

Outcome rupture(const std::string& dir, std::vector<std::string> args) {
    return testing_support::run_mode("rupture", dir, std::move(args), {}, timeout_ms);
}

double value(const std::string& field) {
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: '" << field << "'";
    return v;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// For SW4: 2.0, PLANE on line 2, one block.  mu = VS^2 DEN = 2.43e10 Pa,
// AREA 1e6 m^2, slips 1 m and 0.5 m: M0 = 3.645e16 N m.
const std::string sw4_srf =
    "2.0\n"
    "PLANE 1\n"
    "-117.0000 34.0000 2 1 2.00 1.00\n"
    "90 60 0.00 0.00 0.50\n"
    "POINTS 2\n"
    "-117.0050 34.0000 0.5000 90 60 1.0000e+10 0.0000 0.1000 300000 2.7\n"  // 6
    "180 100 4 0 0 0 0\n"
    "0 500 500 0\n"
    "-116.9950 34.0000 0.5000 90 60 1.0000e+10 0.2000 0.1000 300000 2.7\n"  // 9
    "180 50 4 0 0 0 0\n"
    "0 250 250 0\n";

// For SeisSol and Instaseis: 1.0, no PLANE, one block; mu 3e10 Pa from
// the option's default: M0 = 4.5e16 N m.
const std::string v1_srf =
    "1.0\n"
    "POINTS 2\n"
    "-117.0050 34.0000 0.5000 90 60 1.0000e+10 0.0000 0.1000\n"  // 3
    "180 100 4 0 0 0 0\n"
    "0 500 500 0\n"
    "-116.9950 34.0000 0.5000 90 60 1.0000e+10 0.2000 0.1000\n"  // 6
    "180 50 4 0 0 0 0\n"
    "0 250 250 0\n";

// For Instaseis: as v1_srf, the samples' trapezoid sum 1 (DT 0.1, sum 10),
// so that either of its normalize settings gives the moment of SLIP1.
const std::string instaseis_srf =
    "1.0\n"
    "POINTS 2\n"
    "-117.0050 34.0000 0.5000 90 60 1.0000e+10 0.0000 0.1000\n"  // 3
    "180 100 4 0 0 0 0\n"
    "0 5 5 0\n"
    "-116.9950 34.0000 0.5000 90 60 1.0000e+10 0.2000 0.1000\n"  // 6
    "180 50 4 0 0 0 0\n"
    "0 5 5 0\n";

const std::string first_point_v1 =
    "-117.0050 34.0000 0.5000 90 60 1.0000e+10 0.0000 0.1000\n180 100 4 0 0 0 0\n0 500 500 0\n";
const std::string second_point_v1 =
    "-116.9950 34.0000 0.5000 90 60 1.0000e+10 0.2000 0.1000\n180 50 4 0 0 0 0\n0 250 250 0\n";

json report_of(const std::string& dir) { return json::parse(read_file(dir + "/Exp_Inspect_Report.json")).at("srf"); }

std::map<std::string, std::pair<std::uint64_t, std::int64_t>> findings_of(const json& srf) {
    std::map<std::string, std::pair<std::uint64_t, std::int64_t>> found;
    for (const json& f : srf.at("findings"))
        found[f.at("finding").get<std::string>()] = {f.at("count").get<std::uint64_t>(), f.at("lines").at(0).get<std::int64_t>()};
    return found;
}

std::vector<std::string> verdicts_of(const json& srf) {
    std::vector<std::string> v;
    for (const json& r : srf.at("readers")) v.push_back(r.at("verdict").get<std::string>());
    return v;
}

const std::string as = "reads it as written", but = "reads it, but", cannot = "cannot read it";

struct Case {
    const char* name;
    std::string srf;
    std::map<std::string, std::pair<std::uint64_t, std::int64_t>> findings;  // key: count, first line
    std::vector<std::string> verdicts;  // SW4, SeisSol, Instaseis
};

// Each finding, and each reader's rule, on a file that shows it alone.
TEST(Inspect, FindingsAndVerdicts) {
    const std::vector<Case> cases = {
        {"SW4's layout", sw4_srf, {}, {as, cannot, cannot}},
        {"1.0 without PLANE", v1_srf, {}, {cannot, as, but}},
        {"Instaseis' layout", instaseis_srf, {{"normalised_samples", {2, 3}}}, {cannot, but, as}},
        {"samples of trapezoid sum 1 with jumps", replaced(instaseis_srf, "0 5 5 0\n-116", "2 4 4 2\n-116"),
         {{"samples_not_slip", {1, 3}}, {"normalised_samples", {1, 6}}, {"first_sample_not_zero", {1, 3}}, {"last_sample_not_zero", {1, 3}}},
         {cannot, but, as}},
        {"no POINTS", "2.0\nPLANE 1\n-117.0000 34.0000 2 1 2.00 1.00\n90 60 0.00 0.00 0.50\n", {{"no_points", {1, 2}}},
         {cannot, cannot, cannot}},
        {"no POINTS, no PLANE", "1.0\n", {{"no_points", {1, 1}}}, {cannot, cannot, cannot}},
        {"blanks at sample line ends", replaced(replaced(sw4_srf, "0 500 500 0\n", "0 500 500 0 \n"), "0 250 250 0\n", "0 250 250 0\t\n"),
         {{"blank_at_line_end", {2, 8}}}, {but, cannot, cannot}},
        {"blanks at other line ends, read whole by sscanf",
         replaced(replaced(replaced(sw4_srf, "2.0\n", "2.0 \n"), "0.00 0.50\n", "0.00 0.50\t\n"), "180 100 4 0 0 0 0\n", "180 100 4 0 0 0 0 \n"),
         {{"blank_at_other_line_end", {3, 1}}}, {as, cannot, cannot}},
        {"a sample line and a point line ending in blanks", replaced(replaced(sw4_srf, "2.7\n180 50", "2.7 \n180 50"), "0 250 250 0\n", "0 250 250 0 \n"),
         {{"blank_at_other_line_end", {1, 9}}, {"blank_at_line_end", {1, 11}}}, {but, cannot, cannot}},
        {"a long line", replaced(sw4_srf, "-117.0000 34.0000 2", "-117.0000" + std::string(1100, ' ') + "34.0000 2"),
         {{"long_line", {1, 3}}}, {but, cannot, cannot}},
        // "-117.0000" and "34.0000 2 1 2.00 1.00": 30 characters besides the blanks.
        {"a line of 1023 characters", replaced(sw4_srf, "-117.0000 34.0000 2", "-117.0000" + std::string(1023 - 30, ' ') + "34.0000 2"),
         {}, {as, cannot, cannot}},
        {"a line of 1024 characters", replaced(sw4_srf, "-117.0000 34.0000 2", "-117.0000" + std::string(1024 - 30, ' ') + "34.0000 2"),
         {{"long_line", {1, 3}}}, {but, cannot, cannot}},
        {"a blank line before the PLANE block", replaced(sw4_srf, "2.0\n", "2.0\n\n"), {}, {cannot, cannot, cannot}},
        {"all-zero samples with slip", replaced(sw4_srf, "0 500 500 0\n", "0 0 0 0\n"), {{"zero_samples_with_slip", {1, 6}}},
         {but, cannot, cannot}},
        {"all-zero samples with slip, 1.0", replaced(instaseis_srf, "0 5 5 0\n-116", "0 0 0 0\n-116"),
         {{"zero_samples_with_slip", {1, 3}}, {"normalised_samples", {1, 6}}}, {cannot, but, but}},
        {"all-zero samples without slip", replaced(replaced(sw4_srf, "180 100 4", "180 0 4"), "0 500 500 0\n", "0 0 0 0\n"),
         {{"zero_samples_without_slip", {1, 6}}}, {but, cannot, cannot}},
        {"slip without samples", replaced(replaced(v1_srf, "180 100 4", "180 100 0"), "0 500 500 0\n", ""),
         {{"slip_without_samples", {1, 3}}}, {cannot, but, but}},
        {"a leading 0", replaced(sw4_srf, "180 100 4 0", "180 100 04 0"), {{"leading_zero", {1, 7}}}, {but, cannot, cannot}},
        {"comment lines", replaced(sw4_srf, "2.0\n", "2.0\n# made by hand\n"), {{"comment_lines", {1, 2}}},
         {cannot, cannot, cannot}},
        {"a comment after the PLANE block", replaced(sw4_srf, "POINTS 2\n", "# the points\nPOINTS 2\n"), {{"comment_lines", {1, 5}}},
         {cannot, cannot, cannot}},
        {"comment lines, 1.0", replaced(instaseis_srf, "1.0\n", "1.0\n  # made by hand\n"),
         {{"comment_lines", {1, 2}}, {"normalised_samples", {2, 4}}}, {cannot, but, as}},
        {"two blocks", "1.0\nPOINTS 1\n" + first_point_v1 + "POINTS 1\n" + second_point_v1, {}, {cannot, as, but}},
        {"two blocks for Instaseis", replaced(replaced(instaseis_srf, "0 5 5 0\n-116", "0 5 5 0\nPOINTS 1\n-116"), "POINTS 2", "POINTS 1"),
         {{"normalised_samples", {2, 3}}}, {cannot, but, but}},
        {"two blocks for SW4", replaced(replaced(sw4_srf, "POINTS 2", "POINTS 1"), "0 500 500 0\n", "0 500 500 0\nPOINTS 1\n"), {},
         {but, cannot, cannot}},
        {"a block declaring more than it holds", replaced(sw4_srf, "0 500 500 0\n", "0 500 500 0\nPOINTS 1\n"),
         {{"point_count", {1, 5}}}, {cannot, cannot, cannot}},
        {"normalised samples", replaced(v1_srf, "0 500 500 0\n", "0 5 5 0\n"), {{"normalised_samples", {1, 3}}}, {cannot, but, but}},
        {"samples that are not the slip", replaced(v1_srf, "0 500 500 0\n", "0 400 500 0\n"), {{"samples_not_slip", {1, 3}}},
         {cannot, but, but}},
        {"declared 1, a second record truncated", replaced(instaseis_srf, "POINTS 2", "POINTS 1").substr(0, instaseis_srf.size() - 20),
         {{"truncated_record", {1, 6}}, {"normalised_samples", {1, 3}}}, {cannot, but, but}},
        {"declared 1, two records", replaced(instaseis_srf, "POINTS 2", "POINTS 1"),
         {{"point_count", {1, 2}}, {"normalised_samples", {2, 3}}}, {cannot, but, but}},
        {"declared 3, two records", replaced(v1_srf, "POINTS 2", "POINTS 3"), {{"point_count", {1, 2}}},
         {cannot, cannot, cannot}},
        {"no version line", instaseis_srf.substr(4), {{"no_version", {1, 1}}, {"normalised_samples", {2, 2}}},
         {cannot, cannot, as}},
        {"u2", replaced(instaseis_srf, "180 100 4 0 0 0 0\n0 5 5 0\n", "180 100 4 10 4 0 0\n0 5 5 0\n0 50 50 0\n"),
         {{"u2_used", {1, 3}}, {"normalised_samples", {2, 3}}}, {cannot, but, but}},
        {"u2 by SLIP2 alone, without samples", replaced(instaseis_srf, "180 100 4 0 0 0 0\n0 5 5 0\n", "180 100 4 10 0 0 0\n0 5 5 0\n"),
         {{"u2_used", {1, 3}}, {"slip_without_samples", {1, 3}}, {"normalised_samples", {2, 3}}}, {cannot, but, but}},
        {"u3", replaced(instaseis_srf, "180 100 4 0 0 0 0\n0 5 5 0\n", "180 100 4 0 0 10 4\n0 5 5 0\n0 50 50 0\n"),
         {{"u3_used", {1, 3}}, {"normalised_samples", {2, 3}}}, {cannot, but, cannot}},
        {"2.0 with 8 fields", replaced(instaseis_srf, "1.0\n", "2.0\n"), {{"fields_not_version", {2, 3}}, {"normalised_samples", {2, 3}}},
         {cannot, cannot, as}},
        {"1.0 with 10 fields", replaced(sw4_srf, "2.0\n", "1.0\n"), {{"fields_not_version", {2, 6}}}, {as, cannot, cannot}},
        {"several DT", replaced(replaced(v1_srf, "0.2000 0.1000\n", "0.2000 0.0500\n"), "0 250 250 0\n", "0 500 500 0\n"),
         {{"several_dt", {1, 6}}}, {cannot, as, but}},
        {"a first sample not 0", replaced(v1_srf, "0 500 500 0\n", "100 400 500 0\n"), {{"first_sample_not_zero", {1, 3}}},
         {cannot, as, but}},
        {"negative rates, a last sample not 0", replaced(v1_srf, "0 500 500 0\n", "0 600 500 -100\n"),
         {{"negative_rates", {1, 3}}, {"last_sample_not_zero", {1, 3}}}, {cannot, as, but}},
        {"no VS and DEN", replaced(sw4_srf, "0.1000 300000 2.7\n180 100", "0.1000 0 0\n180 100"), {{"rigidity_assumed", {1, 6}}},
         {as, cannot, cannot}},
        {"no VS and DEN, SeisSol's layout", replaced(replaced(sw4_srf, "0.1000 300000 2.7\n180 100", "0.1000 0 0\n180 100"),
                                                     "PLANE 1\n-117.0000 34.0000 2 1 2.00 1.00\n90 60 0.00 0.00 0.50\n", ""),
         {{"rigidity_assumed", {1, 3}}}, {cannot, but, cannot}},
        {"USGS's marks: AREA in km^2, VS = DEN = -1",
         replaced(replaced(replaced(sw4_srf, "1.0000e+10 0.0000 0.1000 300000 2.7", "1.0 0.0000 0.1000 -1 -1"),
                                    "1.0000e+10 0.2000 0.1000 300000 2.7", "1.0 0.2000 0.1000 -1 -1"),
                           "PLANE 1\n-117.0000 34.0000 2 1 2.00 1.00\n90 60 0.00 0.00 0.50\n", ""),
         {{"usgs_medium", {2, 3}}, {"area_in_km2", {2, 3}}}, {cannot, but, cannot}},
        // Values a fault seldom has: a unit taken for another.
        {"slip above 100 m", replaced(replaced(v1_srf, "180 100 4", "180 20000 4"), "0 500 500 0", "0 100000 100000 0"),
         {{"slip_above_100m", {1, 3}}}, {cannot, as, but}},
        {"slip above the subfault's width", replaced(replaced(replaced(v1_srf, "1.0000e+10 0.0000", "1.0000e+06 0.0000"), "180 100 4", "180 2000 4"),
                                                     "0 500 500 0", "0 10000 10000 0"),
         {{"slip_above_width", {1, 3}}}, {cannot, as, but}},
        {"AREA off the PLANE's cell", replaced(sw4_srf, "1.0000e+10 0.0000", "1.0000e+12 0.0000"), {{"area_not_plane_cell", {1, 6}}},
         {as, cannot, cannot}},
        {"VS in m/s", replaced(replaced(sw4_srf, "0.1000 300000 2.7\n180 100", "0.1000 3000 2.7\n180 100"), "0.1000 300000 2.7\n180 50", "0.1000 3000 2.7\n180 50"),
         {{"rigidity_implausible", {2, 6}}, {"vs_implausible", {2, 6}}}, {as, cannot, cannot}},
        {"DEN in kg/m^3", replaced(sw4_srf, "0.1000 300000 2.7\n180 100", "0.1000 300000 2700\n180 100"),
         {{"rigidity_implausible", {1, 6}}, {"density_implausible", {1, 6}}}, {as, cannot, cannot}},
        {"version 3.0", replaced(v1_srf, "1.0\n", "3.0\n"), {{"other_version", {1, 1}}}, {cannot, as, but}},
        // What a careful reader takes: samples over lines, tabs, E
        // exponents, CRLF, blanks at line starts.
        {"lenient text", replaced(replaced(v1_srf, "0 500 500 0\n", "0\t5.0E+02\r\n  500\r\n0\r\n"), "180 50 4 0 0 0 0\n0 250 250 0\n",
                                  "180 50\n4 0 0 0 0 0 2.5e2 250 0\n"),
         {}, {cannot, as, but}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("f.srf"), c.srf);
        const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
        ASSERT_EQ(result.status, 0) << c.name << ": " << result.err;
        EXPECT_EQ(result.err, "") << c.name;
        const json srf = report_of(dir.path());
        EXPECT_EQ(findings_of(srf), c.findings) << c.name << "\n" << result.out;
        EXPECT_EQ(verdicts_of(srf), c.verdicts) << c.name << "\n" << result.out;
        // The console says the same.
        for (const auto& [key, where] : c.findings)
            EXPECT_NE(result.out.find("  f.srf:" + std::to_string(where.second) + ": "), std::string::npos) << c.name << result.out;
        if (c.findings.empty()) {
            EXPECT_NE(result.out.find("\n Findings: none\n"), std::string::npos) << c.name;
        }
    }
}

// Each reader that reads the file states the M0 and Mw it computes by its
// own rule: SW4 the first block at the file's mu (its grid's in truth),
// SeisSol VS^2 DEN with the samples' slip, Instaseis AREA SLIP1 32 GPa; one
// that cannot read it states none.  The headline says where its mu is the
// option's.  Figures by hand: AREA 1e6 m^2, mu = 3e5^2 2.7 0.1 = 2.43e10 Pa.
TEST(Inspect, EachVerdictStatesTheMomentItsReaderComputes) {
    const double none = -1.0;
    struct MomentCase {
        const char* name;
        std::string srf;
        double sw4, seissol, instaseis;  // N m; none: no figure
        const char* headline;
    };
    const std::string no_plane = replaced(sw4_srf, "PLANE 1\n-117.0000 34.0000 2 1 2.00 1.00\n90 60 0.00 0.00 0.50\n", "");
    const std::vector<MomentCase> cases = {
        {"SW4's layout", sw4_srf, 3.645e16, none, none, " M0 (N m) = 3.645e+16\n"},
        {"a second block SW4 does not read",
         replaced(replaced(sw4_srf, "POINTS 2", "POINTS 1"), "0 500 500 0\n", "0 500 500 0\nPOINTS 1\n"), 2.43e16, none,
         none, " M0 (N m) = 3.645e+16\n"},
        {"samples of twice the second SLIP", replaced(no_plane, "0 250 250 0\n", "0 500 500 0\n"), none, 4.86e16, none,
         " M0 (N m) = 3.645e+16\n"},
        {"Instaseis' layout", instaseis_srf, none, none, 3.2e10 * 1.5e6,
         " M0 (N m) = 4.5e+16, resting on mu = 3e+10 Pa (--rigidity): the file gives no VS and DEN\n"},
        {"one point without VS and DEN", replaced(no_plane, " 0.1000 300000 2.7\n180 50", " 0.1000\n180 50"), none, none, none,
         " M0 (N m) = 3.93e+16, mu = 3e+10 Pa (--rigidity) for the 1 point without VS and DEN\n"},
    };
    for (const MomentCase& c : cases) {
        TempDir dir;
        write_file(dir.file("f.srf"), c.srf);
        const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
        ASSERT_EQ(result.status, 0) << c.name << result.err;
        EXPECT_NE(result.out.find(c.headline), std::string::npos) << c.name << "\n" << result.out;
        const json readers = report_of(dir.path()).at("readers");
        const double want[3] = {c.sw4, c.seissol, c.instaseis};
        for (std::size_t i = 0; i < 3; ++i) {
            const json& r = readers.at(i);
            if (want[i] == none) {
                EXPECT_TRUE(r.at("moment_Nm").is_null()) << c.name << " " << r;
                continue;
            }
            EXPECT_NEAR(r.at("moment_Nm").get<double>(), want[i], 1e-9 * want[i]) << c.name << " " << r;
            const double mw = 2.0 / 3.0 * (std::log10(want[i]) - 9.1);
            EXPECT_NEAR(r.at("mw").get<double>(), mw, 1e-9) << c.name;
            char line[160];
            std::snprintf(line, sizeof line, "   M0 (N m) = %.7g, Mw %.7g: ", want[i], mw);
            EXPECT_NE(result.out.find(line), std::string::npos) << c.name << ": " << line << "\n" << result.out;
        }
    }
}

// The Illapel model's Instaseis file: the inspector's Instaseis figure is
// the one the rupture computed from the model (2.45e21 N m, Mw 8.19), not
// the headline's at --rigidity, which says what it rests on.
TEST(Inspect, IllapelsInstaseisFileStatesInstaseisMoment) {
    const std::string model = std::string(EXPSLIPV_SHARED_DIR) + "/real-models/us20003k7a.fsp";
    if (access(model.c_str(), R_OK) != 0) GTEST_SKIP() << model << " is not here";
    TempDir dir;
    ASSERT_EQ(rupture(dir.path(), {"--export=srf-instaseis", "--report", model}).status, 0);
    const json ruptured = json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture");
    const double computed = ruptured.at("reader_moments").at(0).at("moment_Nm").get<double>();
    const Outcome result = inspect(dir.path(), {"--report", "Exp_Rupture_instaseis.srf"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json instaseis = report_of(dir.path()).at("readers").at(2);
    EXPECT_EQ(instaseis.at("verdict"), as);
    EXPECT_NEAR(instaseis.at("moment_Nm").get<double>(), computed, 1e-6 * computed);
    EXPECT_NEAR(instaseis.at("moment_Nm").get<double>(), 2.4526e21, 1e17);
    EXPECT_NEAR(instaseis.at("mw").get<double>(), 8.19, 0.005);
    EXPECT_NE(result.out.find(", resting on mu = 3e+10 Pa (--rigidity): the file gives no VS and DEN\n"), std::string::npos)
        << result.out;
}

// Where the source is.  With a PLANE: SHYP and DHYP from the top centre
// (-117, 34; strike 90, dip 60; SHYP 0, DHYP 0.5 km): 0.25 km north-south
// off it (0.5 cos 60, to the south for a dip to the south of east-going
// strike) and 0.5 sin 60 = 0.433 km down; a degree of latitude is
// pi 6371 / 180 km.  Without one: the earliest point with slip.
TEST(Inspect, TheSourceIsLocated) {
    const double south_deg = 0.25 / (3.14159265358979323846 * 6371.0 / 180.0);
    struct Where {
        const char* name;
        std::string srf;
        std::string console;  // the hypocentre's and the extent's lines
        double lat_deg, depth_km;
    };
    const std::vector<Where> cases = {
        {"a PLANE", sw4_srf,
         " Hypocentre (lon, lat, depth km) = -117, 33.99775, 0.433: the PLANE's SHYP and DHYP (segment 1)\n"
         " Extent of the points: lon -117.005 to -116.995, lat 34 to 34, depth (km) 0.5 to 0.5\n",
         34.0 - south_deg, 0.5 * std::sqrt(3.0) / 2.0},
        {"no PLANE, the later point earlier", replaced(v1_srf, "1.0000e+10 0.0000 0.1000", "1.0000e+10 0.3000 0.1000"),
         " Hypocentre (lon, lat, depth km) = -116.995, 34, 0.5: the earliest point with slip, at line 6\n"
         " Extent of the points: lon -117.005 to -116.995, lat 34 to 34, depth (km) 0.5 to 0.5\n",
         34.0, 0.5},
    };
    for (const Where& c : cases) {
        TempDir dir;
        write_file(dir.file("f.srf"), c.srf);
        const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(c.console), std::string::npos) << c.name << "\n" << result.out;
        const json srf = report_of(dir.path());
        EXPECT_NEAR(srf.at("hypocentre").at("lat_deg").get<double>(), c.lat_deg, 1e-12) << c.name;
        EXPECT_NEAR(srf.at("hypocentre").at("depth_km").get<double>(), c.depth_km, 1e-12) << c.name;
        EXPECT_EQ(srf.at("extent").at("lon_deg"), json::parse("[-117.005, -116.995]")) << c.name;
    }
}

// A reader that cannot read a file names only why, not what it would
// misread as well.
TEST(Inspect, ACannotNamesOnlyWhy) {
    TempDir dir;
    // No PLANE (SW4 cannot), and a point beyond the declared count.
    write_file(dir.file("f.srf"), replaced(v1_srf, "POINTS 2", "POINTS 1"));
    ASSERT_EQ(inspect(dir.path(), {"--report", "f.srf"}).status, 0);
    const json sw4 = report_of(dir.path()).at("readers").at(0);
    EXPECT_EQ(sw4.at("verdict"), cannot);
    EXPECT_EQ(sw4.at("reasons"), json::parse(R"(["it needs a PLANE block on line 2; the file has none"])"));
}

// The moment column's end against M0: the same where the records start and
// end at rest; where one starts on a jump, the straight lines between its
// samples hold a quarter less (0.1 (500 + 250) cm of its 100 cm), and the
// console says by how much and why.
TEST(Inspect, TheMomentColumnsEndAndM0) {
    const std::string jump = replaced(v1_srf, "0 500 500 0\n", "500 500 0 0\n");
    // u1 and u2 of the same shape join as a vector, |(100, 10)| cm: summed,
    // they would make 110 cm of the point's slip.
    const std::string u2 = replaced(v1_srf, "180 100 4 0 0 0 0\n0 500 500 0\n", "180 100 4 10 4 0 0\n0 500 500 0\n0 50 50 0\n");
    const double u2_m0 = 3e10 * 1e6 * (std::hypot(1.0, 0.1) + 0.5);
    const struct {
        std::string srf;
        double end_nm, m0;
        std::string line;
    } cases[] = {
        {v1_srf, 4.5e16, 4.5e16, ""},
        {jump, 3e10 * 1e6 * (0.75 + 0.5), 4.5e16,
         " Moment at the moment-rate file's end (N m) = 3.75e+16, 16.66667 % below M0: the samples are joined by straight "
         "lines, and a record that starts or ends on a jump loses half a sample\n"},
        {u2, u2_m0, u2_m0, ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("f.srf"), c.srf);
        const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
        ASSERT_EQ(result.status, 0) << result.err;
        const json srf = report_of(dir.path());
        EXPECT_NEAR(srf.at("moment_rate_file_end_Nm").get<double>(), c.end_nm, 1e-12 * c.end_nm);
        EXPECT_NEAR(srf.at("moment_Nm").get<double>(), c.m0, 1e-12 * c.m0);
        const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
        EXPECT_NEAR(value(rows.back().at(2)), c.end_nm, 1e-9 * c.end_nm);
        if (c.line.empty())
            EXPECT_EQ(result.out.find("Moment at the moment-rate file's end"), std::string::npos) << result.out;
        else
            EXPECT_NE(result.out.find(c.line), std::string::npos) << result.out;
    }
}

// A '#' line of words longer than the pieces the file is read in (1 MiB,
// cut after a blank where a piece holds no line end) is one comment line to
// its end: its words after a cut are no fields.
TEST(Inspect, ACommentLongerThanAReadIsOneLine) {
    TempDir dir;
    std::string comment = "#";
    while (comment.size() < (3u << 20)) comment += " word";  // 3 MiB
    write_file(dir.file("f.srf"), replaced(v1_srf, "1.0\n", "1.0\n" + comment + "\n"));
    const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json srf = report_of(dir.path());
    const std::map<std::string, std::pair<std::uint64_t, std::int64_t>> want = {{"comment_lines", {1, 2}}, {"long_line", {1, 2}}};
    EXPECT_EQ(findings_of(srf), want) << result.out;
    EXPECT_EQ(srf.at("points").get<int>(), 2);
    EXPECT_NEAR(srf.at("moment_Nm").get<double>(), 4.5e16, 1e-12 * 4.5e16);
    EXPECT_NE(result.out.find("(" + std::to_string(comment.size()) + " characters)"), std::string::npos) << result.out;
}

// A byte-order mark before the version is no part of the file's text: the
// same points, moment and findings as without it.
TEST(Inspect, AByteOrderMarkIsNoText) {
    TempDir dir;
    write_file(dir.file("f.srf"), "\xEF\xBB\xBF" + v1_srf);
    const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
    ASSERT_EQ(result.status, 0) << result.err;
    const json srf = report_of(dir.path());
    EXPECT_EQ(findings_of(srf), (std::map<std::string, std::pair<std::uint64_t, std::int64_t>>{})) << result.out;
    EXPECT_EQ(srf.at("points").get<int>(), 2);
    EXPECT_NEAR(srf.at("moment_Nm").get<double>(), 4.5e16, 1e-12 * 4.5e16);
}

// M0 from SLIP, mu from VS and DEN or the option; Mw by its definition.
TEST(Inspect, TheMomentByHand) {
    const struct {
        std::string srf;
        std::vector<std::string> args;
        double m0;
    } cases[] = {
        {sw4_srf, {}, 2.43e10 * 1e6 * 1.5},
        {v1_srf, {}, 3e10 * 1e6 * 1.5},
        {v1_srf, {"--rigidity=3.2e10"}, 3.2e10 * 1e6 * 1.5},
        // u2 adds as a vector: |(100, 10)| cm.
        {replaced(v1_srf, "180 100 4 0 0 0 0\n0 500 500 0\n", "180 100 4 10 4 0 0\n0 500 500 0\n0 50 50 0\n"), {},
         3e10 * 1e6 * (std::hypot(1.0, 0.1) + 0.5)},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("f.srf"), c.srf);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--report", "f.srf"});
        const Outcome result = inspect(dir.path(), args);
        ASSERT_EQ(result.status, 0) << result.err;
        const json srf = report_of(dir.path());
        EXPECT_NEAR(srf.at("moment_Nm").get<double>(), c.m0, 1e-12 * c.m0);
        EXPECT_NEAR(srf.at("mw").get<double>(), 2.0 / 3.0 * (std::log10(c.m0) - 9.1), 1e-12);
        EXPECT_EQ(srf.at("points").get<int>(), 2);
        EXPECT_EQ(srf.at("points_with_slip").get<int>(), 2);
        EXPECT_DOUBLE_EQ(srf.at("duration_s").get<double>(), 0.5);  // 0 to 0.2 + 3 DT
    }
}

// The moment rate: each point's samples at TINIT + k DT joined by straight
// lines, on the grid of the first point's DT, and its exact integral; the
// spectrum a DFT of those rows.  Worked out here in long double.
TEST(Inspect, TheMomentRateByInterpolation) {
    struct P {
        L tinit, dt;
        std::vector<L> s;
    };
    const std::vector<P> points = {{0.013L, 0.02L, {0, 3, 7, 2, 0}}, {0.05L, 0.03L, {0, 1, 4, 0}}};
    // SLIP = DT sum: 0.24 and 0.15 cm.
    const std::string srf =
        "1.0\nPOINTS 2\n"
        "0 0 1 90 90 1e10 0.013 0.02\n0 0.24 5 0 0 0 0\n0 3 7 2 0\n"
        "0 0 1 90 90 1e10 0.05 0.03\n0 0.15 4 0 0 0 0\n0 1 4 0\n";
    TempDir dir;
    write_file(dir.file("f.srf"), srf);
    const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
    ASSERT_EQ(result.status, 0) << result.err;
    const L factor = 3e10L * 1e6L * 0.01L;  // N m/s per cm/s
    const auto rate_at = [&](L t) {
        L total = 0;
        for (const P& p : points) {
            const L u = (t - p.tinit) / p.dt;
            if (u < 0 || u > p.s.size() - 1) continue;
            const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(u), p.s.size() - 2);
            total += factor * (p.s[k] + (u - k) * (p.s[k + 1] - p.s[k]));
        }
        return total;
    };
    const auto moment_at = [&](L t) {
        L total = 0;
        for (const P& p : points)
            for (std::size_t k = 0; k + 1 < p.s.size(); ++k) {
                const L a = p.tinit + k * p.dt, b = a + p.dt;
                if (t <= a) break;
                const L e = std::min(t, b), w = e - a;
                total += factor * (p.s[k] * w + (p.s[k + 1] - p.s[k]) * w * w / (2 * p.dt));
            }
        return total;
    };
    const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
    // From 0 to one sample past the last end, 0.14 s.
    ASSERT_EQ(rows.size(), 9u);
    const L peak = 7 * factor;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const L t = j * 0.02L;
        EXPECT_NEAR(value(rows[j][0]), static_cast<double>(t), 1e-15);
        EXPECT_NEAR(value(rows[j][1]), static_cast<double>(rate_at(t)), 1e-9 * static_cast<double>(peak)) << j;
        EXPECT_NEAR(value(rows[j][2]), static_cast<double>(moment_at(t)), 1e-9 * static_cast<double>(moment_at(1))) << j;
    }
    EXPECT_NEAR(value(rows.back()[2]), 3e10 * 1e6 * 0.01 * (0.24 + 0.15), 1e-9 * 3e10 * 1e6 * 0.01 * 0.39);

    const json r = report_of(dir.path());
    L weighted = 0, sum = 0, best = 0, best_t = 0;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const L v = value(rows[j][1]), t = j * 0.02L;
        weighted += t * v;
        sum += v;
        if (v > best) best = v, best_t = t;
    }
    EXPECT_NEAR(r.at("centroid_time_s").get<double>(), static_cast<double>(weighted / sum), 1e-9);
    EXPECT_NEAR(r.at("peak_moment_rate_Nm_per_s").get<double>(), static_cast<double>(best), 1e-9 * static_cast<double>(best));
    EXPECT_NEAR(r.at("peak_time_s").get<double>(), static_cast<double>(best_t), 1e-12);

    // The spectrum: the samples padded with zeros to a power of two at
    // least 16 long, and long enough that 8 bins lie below the corner the
    // report gives; no closed form.
    const std::string amp = read_file(dir.file("Exp_Inspect_MomentRate_Amp.csv"));
    ASSERT_EQ(amp.rfind("frequency_hz,sampled_Nm_no_closed_form\n", 0), 0u) << amp;
    const auto bins = testing_support::records(amp);
    const std::size_t n = 2 * (bins.size() - 1);
    EXPECT_GE(n, 16u);
    EXPECT_EQ(n & (n - 1), 0u) << n;
    const double corner = r.at("corner_frequency_hz").get<double>();
    EXPECT_LT(8 / (n * 0.02), corner);
    EXPECT_GE(8 / (n / 2 * 0.02), corner) << "padded further than the corner asks";
    for (std::size_t b = 0; b < bins.size(); ++b) {
        ASSERT_EQ(bins[b].size(), 2u);
        std::complex<L> x = 0;
        for (std::size_t j = 0; j < rows.size(); ++j)
            x += static_cast<L>(value(rows[j][1])) * std::polar(1.0L, -2 * std::numbers::pi_v<L> * b * j / n);
        EXPECT_NEAR(value(bins[b][0]), b / (n * 0.02), 1e-12);
        EXPECT_NEAR(value(bins[b][1]), static_cast<double>(std::abs(x) * 0.02L), 1e-9 * static_cast<double>(sum * 0.02L)) << b;
    }
}

// The rupture mode's SRFs read back: each read as written by its target,
// the same moment, and the same moment-rate function within the error of
// the straight lines between samples.
TEST(Inspect, TheRuptureModesFilesAreReadAsWritten) {
    TempDir dir;
    constexpr double tau = 0.1, dt = 0.01;
    const struct {
        double slip, onset, depth;
    } subfaults[] = {{1.0, 0.0, 1.5}, {2.0, 0.303, 1.5}, {0.5, 0.2, 2.5}, {0.0, 0.5, 2.5}, {1.5, 0.617, 2.0}};
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,segment\n";
    for (int i = 0; i < 5; ++i) {
        const auto& s = subfaults[i];
        csv += std::to_string(-117 + 0.01 * i) + ",34," + std::to_string(s.depth) + ",90,60,180,1e6," + std::to_string(s.slip) + "," +
               std::to_string(s.onset) + "," + (i < 4 ? "1" : "2") + "\n";
    }
    write_file(dir.file("m.csv"), csv);
    ASSERT_EQ(rupture(dir.path(), {"--tau=0.1", "--export=srf,srf-sw4,srf-seissol,srf-instaseis", "m.csv"}).status, 0);
    // The rupture's own outputs, which inspecting its SRFs here must keep.
    const std::string rate_text = read_file(dir.file("Exp_MomentRate.csv")), amp_text = read_file(dir.file("Exp_MomentRate_Amp.csv"));
    const auto reference = testing_support::records(rate_text);
    double m0 = 0.0, bound = 0.0;
    for (const auto& s : subfaults) {
        m0 += 3e10 * 1e6 * s.slip;
        // Brune: |v''| <= 2/tau^3; the samples' scaling to DT sum = slip
        // moves them by well under 1e-2 of the peak 1/(e tau).
        bound += 3e10 * 1e6 * s.slip * (dt * dt / 8 * 2 / (tau * tau * tau) + 1e-2 / (std::numbers::e * tau));
    }
    const std::map<std::string, std::size_t> target = {
        {"Exp_Rupture_sw4.srf", 0}, {"Exp_Rupture_seissol.srf", 1}, {"Exp_Rupture_instaseis.srf", 2}, {"Exp_Rupture.srf", 99}};
    for (const auto& [file, reader] : target) {
        const Outcome result = inspect(dir.path(), {"--report", file});
        ASSERT_EQ(result.status, 0) << result.err;
        const json srf = report_of(dir.path());
        if (reader < 3) {
            EXPECT_EQ(verdicts_of(srf).at(reader), as) << file << "\n" << result.out;
        }
        // The exchange layout's provenance is in '#' lines; Instaseis's
        // samples are scaled to a unit trapezoid sum, DT sum 1 where the
        // first and last samples are 0, on each of the 4 points with slip.
        if (reader == 2) {
            ASSERT_EQ(srf.at("findings").size(), 1u) << result.out;
            EXPECT_EQ(srf.at("findings")[0].at("finding"), "normalised_samples") << result.out;
            EXPECT_EQ(srf.at("findings")[0].at("count"), 4) << result.out;
        } else {
            const std::string expected = reader < 3 ? "[]" : R"([{"count":2,"counts":"lines","finding":"comment_lines","lines":[2,3],"what":"'#' comment lines"}])";
            EXPECT_EQ(srf.at("findings"), json::parse(expected)) << file << "\n" << result.out;
        }
        EXPECT_NEAR(srf.at("moment_Nm").get<double>(), m0, 1e-6 * m0) << file;
        EXPECT_EQ(srf.at("points").get<int>(), 5);
        EXPECT_EQ(srf.at("points_with_slip").get<int>(), 4);
        // Two segments in PLANE where there is one, else one POINTS block.
        const bool plane = file == "Exp_Rupture.srf" || file == "Exp_Rupture_sw4.srf";
        EXPECT_EQ(srf.at("segments").get<int>(), plane ? 2 : 1) << file;
        const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
        ASSERT_EQ(rows.size(), reference.size()) << file;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k][0], reference[k][0]);
            EXPECT_NEAR(value(rows[k][1]), value(reference[k][1]), bound) << file << " at " << rows[k][0];
        }
    }
    EXPECT_TRUE(read_file(dir.file("Exp_MomentRate.csv")) == rate_text);
    EXPECT_TRUE(read_file(dir.file("Exp_MomentRate_Amp.csv")) == amp_text);
}

// Files that cannot be read as SRF: status 65, one line with the file and
// the line, nothing written.
// The files an earlier inspection left, each of its own bytes.
const std::vector<std::pair<std::string, std::string>> earlier_inspect_files = {
    {"Exp_Inspect_MomentRate.csv", "an earlier moment rate\n"},
    {"Exp_Inspect_MomentRate_Amp.csv", "an earlier spectrum\n"},
    {"Exp_Inspect_Points.csv", "an earlier table\n"},
    {"Exp_Inspect_Report.json", "an earlier report\n"},
};

TEST(Inspect, UnreadableFilesAreRefusedWithTheirLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "f.srf: no SRF here: the file holds no fields"},
        {"\n  \n# only a comment\n", "f.srf: no SRF here: the file holds no fields"},
        {replaced(v1_srf, "0 250 250 0", "0 250 x 0"), "f.srf:8: 'x' where a number must be"},
        {replaced(v1_srf, "180 50 4", "180 50 -4"), "f.srf:7: NT1 '-4' is negative"},
        {replaced(v1_srf, "180 50 4", "180 50 1e9"), "f.srf:7: NT1 '1e9' is more than 16777216"},
        {replaced(v1_srf, "180 50 4", "180 50 4.5"), "f.srf:7: NT1 '4.5' is not a whole number"},
        {replaced(v1_srf, "POINTS 2", "POINTS -2"), "f.srf:2: POINTS '-2' is negative"},
        {replaced(v1_srf, "0.2000 0.1000", "0.2000 0"), "f.srf:7: samples with DT = 0.000000: they have no times"},
        {replaced(v1_srf, "1.0\n", "1.0 x\n"), "f.srf:1: the version line holds more than the version: 'x'"},
        {replaced(v1_srf, "1.0\n", "VERSION\n"), "f.srf:1: 'VERSION' where the version, PLANE or POINTS must be"},
        {v1_srf + "PLANE 1\n", "f.srf:9: a PLANE block after the points"},
        {replaced(v1_srf, "0 250 250 0", "0 250 nan 0"), "f.srf:8: 'nan' where a number must be"},
        {replaced(v1_srf, "0 250 250 0", "0 250 1e999 0"), "f.srf:8: '1e999' is not a finite number"},
        {replaced(v1_srf, "1.0000e+10 0.2000", "-1 0.2000"), "f.srf:6: AREA is negative"},
        {replaced(v1_srf, "1.0000e+10 0.2000", "1.0000e+10 1e300"),
         "f.srf:6: the moment rate would need more than 16777216 samples of dt = 0.100000 s to reach this point"},
        {"1.0\nPOINTS 1\n" + std::string(3 << 20, '7'), "f.srf:3: a field longer than 1048576 bytes"},
        // Figures no fault has: refused before they become inf or nan.
        {replaced(v1_srf, "1.0000e+10 0.2000", "1e300 0.2000"),
         "f.srf:6: its moment (mu 3e+10 Pa x AREA 1e+300 cm^2 x SLIP 50 cm) is more than 1e+30 N m, Mw 13.9"},
        {replaced(replaced(v1_srf, "1.0000e+10 0.0000", "3e23 0.0000"), "1.0000e+10 0.2000", "3e23 0.2000"),
         "f.srf:6: the file's moment, summed up to here, is more than 1e+30 N m, Mw 13.9"},
        {replaced(v1_srf, "0 250 250 0", "0 1e308 1e308 0"), "f.srf:6: the sum of its u1 samples is beyond a double"},
        {replaced(sw4_srf, "0.2000 0.1000 300000 2.7", "0.2000 0.1000 1e200 2.7"), "f.srf:9: mu = VS^2 DEN is beyond a double"},
        // A header number with a decimal comma is no number.
        {replaced(sw4_srf, "-117.0000 34.0000", "-117,0000 34.0000"), "f.srf:3: ELON '-117,0000': not a number"},
        {replaced(sw4_srf, "90 60 0.00 0.00 0.50", "90 60 0.00 0.00 0,50"), "f.srf:4: DHYP '0,50': not a number"},
        {replaced(sw4_srf, "PLANE 1", "PLANE 1,0"), "f.srf:2: PLANE '1,0': not a number"},
        {replaced(sw4_srf, "2.0\n", "2,0\n"), "f.srf:1: version '2,0': not a number"},
        {replaced(sw4_srf, "POINTS 2", "POINTS 2,0"), "f.srf:5: POINTS '2,0': not a number"},
    };
    for (const auto& [text, message] : cases) {
        TempDir dir;
        write_file(dir.file("f.srf"), text);
        for (const auto& [name, bytes] : earlier_inspect_files) write_file(dir.file(name), bytes);
        const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
        EXPECT_EQ(result.status, 65) << message;
        EXPECT_EQ(result.err, "exp-slipv: " + message + "\n");
        EXPECT_EQ(result.out, "");
        for (const auto& [name, bytes] : earlier_inspect_files) EXPECT_EQ(read_file(dir.file(name)), bytes) << message;
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 5u) << message << ": a file was written";
    }
}

// The files are replaced together: a full disk at the last file's flush
// to the disk leaves every earlier file as it was.
// A point of DT 1e-4 s, then one whose ten samples are 180 s apart: the
// first DT's grid over the second's 1620 s would be 16 million samples
// for fourteen read.  The file is read through before any grid is laid,
// so that a refusal costs nothing, and the grid is the first DT doubled
// until it costs what the samples are worth.
const std::string fine_then_coarse_srf =
    "2.0\n"
    "POINTS 2\n"
    "-117.0050 34.0000 0.5000 90 60 1.0000e+10 2.0 0.0001000\n"
    "180 100 4 0 0 0 0\n"
    "0 500 500 0\n"
    "-116.9950 34.0000 0.5000 90 60 1.0000e+10 0.1 180\n"
    "180 50 10 0 0 0 0\n"
    "0 60 1 180 50 4 10 4 0 0\n";

TEST(Inspect, OnePointsDtSetsNoGridBeforeTheFileIsRead) {
    {
        TempDir dir;
        write_file(dir.file("f.srf"), fine_then_coarse_srf);
        const Outcome result = inspect(dir.path(), {"--report", "f.srf"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.out.find(" Moment rate sampled every 0.0032 s: the first point's DT doubled 5 times"), std::string::npos)
            << result.out;
        const auto rows = testing_support::records(read_file(dir.file("Exp_Inspect_MomentRate.csv")));
        // Times 0 to 1620.1 s at 0.0032 s (506,282 of them), one at rest past the end.
        EXPECT_EQ(rows.size(), 506283u);
        const json report = json::parse(read_file(dir.file("Exp_Inspect_Report.json")));
        EXPECT_EQ(report.at("srf").at("moment_rate_dt_doublings"), 5);
    }
    {
        // The same file broken at its last line: refused there, at once.
        TempDir dir;
        write_file(dir.file("f.srf"), replaced(fine_then_coarse_srf, "10 4 0 0\n", "10 4 0 \xf6\xc8\n"));
        const Outcome result = inspect(dir.path(), {"f.srf"});
        EXPECT_EQ(result.status, 65);
        // Bytes that are not printable ASCII are shown, never echoed.
        EXPECT_EQ(result.err, "exp-slipv: f.srf:8: '\\xf6\\xc8' where a number must be\n");
    }
    // What the fuzzer found: refused at its line 13 (its cost is measured
    // in bench/inspect_hostile.sh).
    const std::string found = std::string(EXPSLIPV_SHARED_DIR) + "/fuzz-findings/slow-inspect.srf";
    if (access(found.c_str(), R_OK) != 0) GTEST_SKIP() << found << " is not here";
    TempDir dir;
    write_file(dir.file("slow.srf"), read_file(found));
    const Outcome result = inspect(dir.path(), {"slow.srf"});
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err.rfind("exp-slipv: slow.srf:13: ", 0), 0u) << result.err;
}

TEST(Inspect, TheFilesAreReplacedAllTogetherOrNotAtAll) {
    if (testing_support::strace_path().empty()) GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    write_file(dir.file("f.srf"), v1_srf);
    for (const auto& [name, bytes] : earlier_inspect_files) write_file(dir.file(name), bytes);
    const Outcome result =
        testing_support::run_mode_injecting("inspect", dir.path(), "fsync:error=ENOSPC:when=4", {"--report", "f.srf"}, timeout_ms);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("fsync: No space left on device\napparent state: unit"), std::string::npos) << result.err;
    for (const auto& [name, bytes] : earlier_inspect_files) EXPECT_EQ(read_file(dir.file(name)), bytes) << name;
    EXPECT_FALSE(testing_support::has_temporary_file(dir.path()));
    EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 5u);
}

// A large file, cut into many chunks: the same bytes for any thread count,
// and the lines of findings deep in it, past lines longer than a chunk.
TEST(Inspect, ALargeFileGivesTheSameBytesForAnyThreadCount) {
    TempDir dir;
    std::string text = "2.0\n# a large rupture\nPOINTS 3002\n";
    std::int64_t line = 3;
    std::int64_t blank_line = 0, long_line = 0;
    std::size_t long_length = 0;
    const auto add_point = [&](int index, int nt, bool one_line) {
        text += std::to_string(-117 + index * 1e-4) + " 34 5 90 60 1e10 " + std::to_string(index * 0.01) + " 0.01 350000 2.8\n";
        text += "180 " + std::to_string(0.005 * (nt - 2)) + " " + std::to_string(nt) + " 0 0 0 0\n";
        line += 2;
        std::string samples;
        for (int k = 0; k < nt; ++k) {
            samples += (k == 0 || k == nt - 1) ? "0" : "0.5";
            if (one_line || (k % 6 != 5 && k != nt - 1)) {
                if (k != nt - 1) samples += ' ';
            } else {
                samples += '\n';
                ++line;
            }
        }
        if (one_line) {
            samples += '\n';
            ++line;
            if (long_line == 0) {
                long_line = line;
                long_length = samples.size() - 1;
            }
        }
        text += samples;
    };
    for (int i = 0; i < 3000; ++i) {
        add_point(i, 400, false);
        if (i == 2500) {
            text.back() = ' ';
            text += '\n';
            blank_line = line;
        }
    }
    add_point(3000, 600000, true);  // 2.4 MB on one line: longer than two chunks
    add_point(3001, 100, true);
    write_file(dir.file("f.srf"), text);
    ASSERT_GT(text.size(), 4u << 20);  // several chunks
    std::string out[3], rate[3], amp[3], report[3], points[3];
    for (int threads = 1; threads <= 3; ++threads) {
        const Outcome result = inspect(dir.path(), {"--report", "--threads=" + std::to_string(threads), "f.srf"});
        ASSERT_EQ(result.status, 0) << result.err;
        out[threads - 1] = result.out;
        rate[threads - 1] = read_file(dir.file("Exp_Inspect_MomentRate.csv"));
        amp[threads - 1] = read_file(dir.file("Exp_Inspect_MomentRate_Amp.csv"));
        report[threads - 1] = read_file(dir.file("Exp_Inspect_Report.json"));
        points[threads - 1] = read_file(dir.file("Exp_Inspect_Points.csv"));
    }
    for (int t = 1; t < 3; ++t) {
        EXPECT_EQ(out[t], out[0]);
        EXPECT_TRUE(rate[t] == rate[0]) << "the moment rate differs with " << t + 1 << " threads";
        EXPECT_TRUE(amp[t] == amp[0]);
        EXPECT_EQ(report[t], report[0]);
        EXPECT_TRUE(points[t] == points[0]) << "the point table differs with " << t + 1 << " threads";
    }
    const json srf = json::parse(report[0]).at("srf");
    const auto found = findings_of(srf);
    EXPECT_EQ(found.at("blank_at_line_end"), std::make_pair(std::uint64_t{1}, blank_line));
    EXPECT_EQ(found.at("long_line"), std::make_pair(std::uint64_t{1}, long_line));
    EXPECT_EQ(found.at("comment_lines"), std::make_pair(std::uint64_t{1}, std::int64_t{2}));
    for (const json& f : srf.at("findings"))
        if (f.at("finding") == "long_line") {
            EXPECT_EQ(f.at("detail"), std::to_string(long_length) + " characters");
        }
    EXPECT_EQ(srf.at("points").get<int>(), 3002);
    EXPECT_EQ(found.size(), 3u) << out[0];
}

// Command lines the mode cannot use: status 64, two lines, nothing written.
TEST(Inspect, UnusableCommandLinesAndFiles) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "missing the file operand"},
        {{"f.srf", "g.srf"}, "unexpected operand 'g.srf'"},
        {{"--threads=65", "f.srf"}, "invalid value '65' for --threads: not a whole number from 1 to 64"},
        {{"--rigidity=1e14", "f.srf"}, "invalid value '1e14' for --rigidity: outside 1e5 to 1e13 Pa"},
        {{"--dt=0", "f.srf"}, "invalid value '0' for --dt: not positive"},
        {{"--export=srf", "f.srf"}, "unrecognized option '--export'"},
        {{"--output-dir=nowhere", "f.srf"}, "invalid value 'nowhere' for --output-dir: No such file or directory"},
    };
    for (const auto& [args, message] : cases) {
        TempDir dir;
        write_file(dir.file("f.srf"), v1_srf);
        const Outcome result = inspect(dir.path(), args);
        EXPECT_EQ(result.status, 64) << message;
        EXPECT_EQ(result.err, "exp-slipv: " + message + "\nTry 'exp-slipv inspect --help' for more information.\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 1u) << message;
    }
    TempDir dir;
    const Outcome missing = inspect(dir.path(), {"nowhere.srf"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "exp-slipv: cannot open 'nowhere.srf': No such file or directory\n");
    const Outcome directory = inspect(dir.path(), {"."});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "exp-slipv: cannot read '.': Is a directory\n");
    EXPECT_TRUE(testing_support::directory_entries(dir.path()).empty());
}

// An earlier moment-rate file that may not be written, or a folder that
// takes no file: one line naming the file and the folder before the console
// claims anything, the earlier file kept, nothing else written.
TEST(Inspect, AFileThatCannotBeWrittenIsOneLineBeforeAnythingIsClaimed) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    if (!testing_support::can_run_unprivileged(dir.path())) GTEST_SKIP() << "file modes bind no root";
    write_file(dir.file("f.srf"), v1_srf);
    ASSERT_EQ(::chmod(dir.file("f.srf").c_str(), 0644), 0);
    write_file(dir.file("Exp_Inspect_MomentRate_Amp.csv"), "an earlier spectrum");
    ASSERT_EQ(::chmod(dir.file("Exp_Inspect_MomentRate_Amp.csv").c_str(), 0444), 0);
    ChildOptions options;
    options.unprivileged = true;
    const Outcome result = inspect(dir.path(), {"f.srf"}, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "exp-slipv: cannot write Exp_Inspect_MomentRate_Amp.csv in .: the file may only be read\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(dir.file("Exp_Inspect_MomentRate_Amp.csv")), "an earlier spectrum");
    EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 2u) << "a file was written";

    ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0555), 0);
    const Outcome folder = inspect(dir.path(), {"--output-dir", "out", "--report", "f.srf"}, options);
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "exp-slipv: cannot write Exp_Inspect_MomentRate.csv in out: Permission denied\n");
    EXPECT_EQ(folder.out, "");
    EXPECT_TRUE(testing_support::directory_entries(dir.file("out")).empty());
    ASSERT_EQ(::chmod(dir.file("out").c_str(), 0755), 0);
}

// The inspector reading a FIFO in its own directory, and the FIFO's writer,
// held open by the test (so that the reader's open does not wait and the
// FIFO reports no end until the test closes it), which has written `text`.
struct FifoInspection {
    FifoInspection(const char* threads, std::string_view text) {
        EXPECT_EQ(::mkfifo(dir.file("f.srf").c_str(), 0644), 0);
        ChildOptions options;
        options.argv = {testing_support::program_path(), "inspect", threads, "f.srf"};
        options.cwd = dir.path();
        child = std::make_unique<testing_support::Child>(options);
        writer = ::open(dir.file("f.srf").c_str(), O_WRONLY);
        EXPECT_GE(writer, 0);
        EXPECT_EQ(::write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    ~FifoInspection() {
        if (writer >= 0) ::close(writer);
    }
    void close_writer() {
        ::close(writer);
        writer = -1;
    }
    TempDir dir;
    std::unique_ptr<testing_support::Child> child;
    int writer = -1;
};

// A reader that never ends (a FIFO nobody writes to) and an interrupt: the
// run ends with the interrupt's status, on one thread or several.
TEST(Inspect, AnInterruptWhileWaitingForTheFileEndsTheRun) {
    for (const char* threads : {"--threads=1", "--threads=2"}) {
        FifoInspection run(threads, "1.0\nPOINTS 1\n");
        ::usleep(300000);
        run.child->send(SIGINT);
        ASSERT_TRUE(run.child->wait(timeout_ms)) << threads;
        run.close_writer();
        EXPECT_EQ(run.child->exit_code(), 1) << threads;
        EXPECT_EQ(run.child->err(), "Interrupt\n") << threads;
        EXPECT_EQ(testing_support::directory_entries(run.dir.path()).size(), 1u) << threads;
    }
}

// A FIFO whose writer pauses after a line that cannot be read: the refusal
// comes at once, without waiting for more.
TEST(Inspect, AnUnreadableLineFromAPausingWriterIsRefusedAtOnce) {
    for (const char* threads : {"--threads=1", "--threads=2"}) {
        FifoInspection run(threads, "1.0\nPOINTS 1\n0 0 x\n");
        const bool ended = run.child->wait(30000);
        if (!ended) run.child->send(SIGKILL);
        run.close_writer();
        ASSERT_TRUE(ended || run.child->wait(timeout_ms)) << threads;
        EXPECT_TRUE(ended) << threads << ": it waited for the writer";
        EXPECT_EQ(run.child->exit_code(), 65) << threads;
        EXPECT_EQ(run.child->err(), "exp-slipv: f.srf:3: 'x' where a number must be\n") << threads;
    }
}

}  // namespace
