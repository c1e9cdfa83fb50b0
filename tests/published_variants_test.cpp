// The variants published FSP and USGS .param files come in, each in a small
// fixture written here, run as a user runs the rupture mode; the SRF and the
// figures checked against values worked out here from the fixture's numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "support/child.hpp"
#include "support/srf_text.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::fixed;
using testing_support::Outcome;
using testing_support::read_file;
using testing_support::read_srf;
using testing_support::SrfText;
using testing_support::TempDir;
using testing_support::write_file;
constexpr double pi = std::numbers::pi;
using testing_support::km_per_degree;

Outcome rupture(const std::string& dir, std::vector<std::string> args) {
    return testing_support::run_mode("rupture", dir, std::move(args));
}

std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

double sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

// A USGS FSP: centre rows (the file says so), a segment block whose
// "coordinates of top-center" line is its reference point, Ntw = 6 with
// LEN and SHF but no TW columns, SF_MOMENT, a hypocentre off both rows.
// Strike 90, dip 90: along strike is east, down dip is down.
const std::string usgs =
    "% Loc  : LAT = 0.0  LON = 0.0  DEP = 5.0\n"
    "% Size : LEN = 4 km  WID = 2 km  Mw = 5.2  Mo = 7.0e+16 Nm\n"
    "% Mech : STRK = 90 DIP = 90 RAKE = 0  Htop = 4.0 km\n"
    "% Rupt : HypX = 0.0 km  Hypz = 1.0 km  avTr =  1.5 s  avVr =  3.0 km/s\n"
    "% Invs : Nx = 2  Nz = 1 Fmin = 0.01 Hz  Fmax = 0.125 Hz\n"
    "% Invs : Dx = 2 km  Dz = 2 km\n"
    "% Invs : Ntw = 6  Nsg = 1     (# of time-windows,# of fault segments)\n"
    "% Invs : LEN = 3.0 s SHF = 1.5 s    (time-window length and time-shift)\n"
    "% SVF  : Asymetriccosine    (type of slip-velocity function used)\n"
    "% VELOCITY-DENSITY STRUCTURE\n"
    "% No. of layers = 1\n"
    "% DEPTH P_VEL S_VEL DENS QP QS\n"
    "% [km] [km/s] [km/s] [g/cm^3]\n"
    "% 0.0 5.0 2.0 2.5  1200.0  600.0\n"
    "% Coordinates are given for center of each subfault or segment: |'|\n"
    "% SEGMENT # 1: STRIKE = 90 deg DIP = 90 deg\n"
    "% LEN = 4 km WID = 2 km\n"
    "% depth to top: Z2top =   4.00 km\n"
    "% coordinates of top-center\n"
    "% LAT = 0.0, LON = 0.017986\n"
    "% Nsbfs = 2 subfaults\n"
    "% LAT LON X==EW Y==NS Z SLIP RAKE TRUP RISE SF_MOMENT\n"
    "% ----------------------------------  ----------------------------------\n"
    " 0.0000 0.008993 1.0 0.0 5.0 1.0 0.0 0.0 2.0 4.0e+16\n"
    " 0.0000 0.026980 3.0 0.0 5.0 0.5 0.0 0.5 1.0 3.0e+16\n";

TEST(PublishedVariants, UsgsFspRowsAreCentresAndItsWindowsTheInversions) {
    TempDir dir;
    write_file(dir.file("u.fsp"), usgs);
    const Outcome result = rupture(dir.path(), {"u.fsp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(has(result.out, " line 7: Ntw = 6, LEN and SHF describe the inversion: the rows carry no TW columns, so one pulse per row"))
        << result.out;
    EXPECT_TRUE(has(result.out, " line 15: the rows are the subfaults' centres (as the file says)")) << result.out;
    EXPECT_TRUE(has(result.out, " line 1: the PLANE's hypocentre: the header's Loc")) << result.out;
    EXPECT_TRUE(has(result.out, " M0 (N m) = 7e+16\n")) << "the sum of SF_MOMENT\n" << result.out;

    const SrfText srf = read_srf(read_file(dir.file("Exp_Rupture.srf")));
    ASSERT_EQ(srf.blocks.size(), 1u);
    ASSERT_EQ(srf.blocks[0].size(), 2u);
    const char* lons[] = {"0.008993", "0.026980"};
    const double mu[] = {4e16 / (4e6 * 1.0), 3e16 / (4e6 * 0.5)};
    const char* nt[] = {"201", "101"};  // an asymmetric cosine of RISE, sampled to its end
    for (int p = 0; p < 2; ++p) {
        const auto& point = srf.blocks[0][p];
        EXPECT_EQ(point.head[0], lons[p]);
        EXPECT_EQ(point.head[1], "0.000000");
        EXPECT_EQ(point.head[2], "5.00000") << "a centre row stays where it is";
        EXPECT_EQ(point.slip[2], nt[p]);
        // VS from the layer, DEN such that VS^2 DEN is the row's own mu (cgs: x 10).
        EXPECT_EQ(point.head[8], "2.000000e+05");
        EXPECT_NEAR(std::pow(std::stod(point.head[8]), 2) * std::stod(point.head[9]), 10 * mu[p], 1e-6 * 10 * mu[p]);
    }
    // The plane: along strike from x = 1 to 3 km (centre 2 km), top at 4 km.
    // The hypocentre (0 km east, 5 km deep) is 2 km before the centre, 1 km
    // down; the earliest subfault would put it at -1 km.
    ASSERT_EQ(srf.plane.size(), 2u);
    EXPECT_NEAR(std::stod(srf.plane[1][2]), 4.0, 1e-4);
    EXPECT_NEAR(std::stod(srf.plane[1][3]), -2.0, 2e-4);
    EXPECT_NEAR(std::stod(srf.plane[1][4]), 1.0, 2e-4);
}

// Rewriting a file's columns in another order, with CRLF, tabs and trailing
// blanks, changes nothing in the SRF.
TEST(PublishedVariants, ColumnOrderAndBlanksChangeNothing) {
    std::string rewritten;
    std::size_t at = 0;
    while (at < usgs.size()) {
        const std::size_t end = usgs.find('\n', at);
        std::string line = usgs.substr(at, end - at);
        at = end + 1;
        if (line.rfind("% LAT LON", 0) == 0) {
            line = "%\tSF_MOMENT RISE\tTRUP RAKE SLIP Z Y==NS X==EW LON LAT";
        } else if (line[0] == ' ') {
            std::vector<std::string> w = testing_support::tokens(line);
            line.clear();
            for (auto it = w.rbegin(); it != w.rend(); ++it) line += *it + "\t ";
        }
        rewritten += line + "  \r\n";
    }
    TempDir a, b;
    write_file(a.file("u.fsp"), usgs);
    write_file(b.file("u.fsp"), rewritten);
    ASSERT_EQ(rupture(a.path(), {"--export=srf,srf-sw4", "u.fsp"}).status, 0);
    const Outcome result = rupture(b.path(), {"--export=srf,srf-sw4", "u.fsp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(a.file("Exp_Rupture.srf")), read_file(b.file("Exp_Rupture.srf")));
    EXPECT_EQ(read_file(a.file("Exp_Rupture_sw4.srf")), read_file(b.file("Exp_Rupture_sw4.srf")));
}

// An SRCMOD header and one row with three boxcar windows of 0.5, 0.3 and
// 0.2 m; LEN, SHF and avTr vary.
std::string windowed(const std::string& timing, const std::string& rows) {
    return "% Loc  : LAT = 0 LON = 0 DEP = 5\n% Mech : STRK = 0 DIP = 90 RAKE = 0\n% Rupt : avTr = " + timing.substr(0, timing.find('|')) +
           " s avVr = 3 km/s\n% Invs : Dx = 1 km Dz = 1 km\n% Invs : Ntw = 3 Nsg = 1\n% Invs : " + timing.substr(timing.find('|') + 1) +
           "\n% SVF  : boxcar\n% LAT LON X==EW Y==NS Z SLIP RAKE TRUP TW1 rkTW1 TW2 rkTW2 TW3 rkTW3\n" + rows;
}

TEST(PublishedVariants, TimeWindowsAreTimedByTheirHeader) {
    struct Case {
        std::string timing;  // "avTr|LEN = .. s SHF = .. s"
        std::string want;    // NT, or the refusal
        std::vector<std::pair<double, double>> samples;  // t, cm/s
    };
    const std::vector<Case> cases = {
        // Back to back, spaced by LEN.
        {"3|LEN = 1.0 s SHF = 0.0 s", "301", {{0.5, 50}, {1.5, 30}, {2.5, 20}}},
        {"3|LEN = 1.0 s SHF = 999 s", "301", {{0.5, 50}, {1.5, 30}, {2.5, 20}}},
        // Overlapping, spaced by SHF.
        {"2|LEN = 1.0 s SHF = 0.5 s", "201", {{0.25, 50}, {0.75, 80}, {1.25, 50}, {1.75, 20}}},
        {"2|LEN = 1.0 s SHF = 999 s", "f.fsp:6: TW1 ... TW3 columns with SHF = 999 (not known), and avTr is not 3 x LEN: the windows' spacing is not given", {}},
        {"2|LEN = -99 s SHF = 0 s", "f.fsp:6: TW1 ... TW3 columns (line 8) need a window length, and LEN = -99 gives none", {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("f.fsp"), windowed(c.timing, "0 0 0 0 5 1.0 90 0.0 0.5 90 0.3 90 0.2 90\n"));
        const Outcome result = rupture(dir.path(), {"f.fsp"});
        if (c.samples.empty()) {
            EXPECT_EQ(result.status, 65) << c.timing;
            EXPECT_EQ(result.err, "exp-slipv: " + c.want + "\n");
            EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 1u);
            continue;
        }
        ASSERT_EQ(result.status, 0) << c.timing << result.err;
        const SrfText srf = read_srf(read_file(dir.file("Exp_Rupture.srf")));
        const auto& point = srf.blocks[0][0];
        EXPECT_EQ(point.slip[2], c.want) << c.timing;
        ASSERT_EQ(point.u1.size(), std::stoul(c.want));
        // Within the sampling's correction: the samples' sum is scaled to the slip.
        for (const auto& [t, v] : c.samples)
            EXPECT_NEAR(point.u1[static_cast<std::size_t>(std::lround(t / 0.01))], v, 2e-3 * v) << c.timing << " t " << t;
    }
}

// Windows of different rakes: SLIP1 along the slip-weighted mean rake,
// SLIP2 across it, each window's share worked out here; layouts whose
// readers cannot take u2 refused before anything is written.
TEST(PublishedVariants, WindowsOfDifferentRakesSlipInTwoDirections) {
    const std::string model = windowed("3|LEN = 1.0 s SHF = 0.0 s", "0 0 0 0 5 1.0 90 0.0 0.6 80 0.8 100 0.0 90\n");
    const double w[] = {0.6, 0.8}, r[] = {80.0, 100.0};
    const double mean = (w[0] * r[0] + w[1] * r[1]) / (w[0] + w[1]);
    const double length = std::abs(std::polar(w[0], r[0] * pi / 180) + std::polar(w[1], r[1] * pi / 180));
    double along[2], across[2];
    for (int k = 0; k < 2; ++k) {
        along[k] = 100.0 / length * w[k] * std::cos((r[k] - mean) * pi / 180);  // cm: SLIP = 1 m is the vector's length
        across[k] = 100.0 / length * w[k] * std::sin((r[k] - mean) * pi / 180);
    }
    TempDir dir;
    write_file(dir.file("f.fsp"), model);
    const Outcome result = rupture(dir.path(), {"--export=srf,srf-seissol", "f.fsp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(has(result.out, " line 9: 1 row with windows of different rakes: SLIP1 along the row's slip-weighted mean rake")) << result.out;
    EXPECT_TRUE(has(result.out, " M0 (N m) = 3e+16\n")) << "3e10 x 1 km^2 x the row's SLIP\n" << result.out;
    for (const char* file : {"Exp_Rupture.srf", "Exp_Rupture_seissol.srf"}) {
        const SrfText srf = read_srf(read_file(dir.file(file)));
        const auto& p = srf.blocks[0][0];
        EXPECT_EQ(p.slip[0], fixed(mean, 2)) << file;
        EXPECT_NEAR(std::stod(p.slip[1]), along[0] + along[1], 1e-6) << file;
        EXPECT_NEAR(std::stod(p.slip[3]), across[0] + across[1], 1e-6) << file;
        ASSERT_EQ(p.u1.size(), 201u) << file;
        ASSERT_EQ(p.u2.size(), 201u) << file;
        EXPECT_NEAR(0.01 * sum(p.u1), along[0] + along[1], 1e-5);
        EXPECT_NEAR(0.01 * sum(p.u2), across[0] + across[1], 1e-5);
        // Mid-window: each window's boxcar of 1 s carries its own share.  A
        // boxcar's first sample is its midpoint value, 1/2, so a window's 100
        // samples sum to 99.5 and are scaled by 1/0.995 to carry its slip.
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(p.u1[50 + 100 * k], along[k] / 0.995, 1e-5 * std::fabs(along[k])) << k;
            EXPECT_NEAR(p.u2[50 + 100 * k], across[k] / 0.995, 1e-5 * std::fabs(across[k])) << k;
        }
    }
    for (const char* layout : {"srf-sw4", "srf-instaseis"}) {
        TempDir other;
        write_file(other.file("f.fsp"), model);
        const Outcome refused = rupture(other.path(), {"--export=srf," + std::string(layout), "f.fsp"});
        EXPECT_EQ(refused.status, 65) << layout;
        EXPECT_TRUE(has(refused.err, "exp-slipv: f.fsp:9: slip in two directions (time windows of different rakes) cannot go to --export=" +
                                         std::string(layout)))
            << refused.err;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(testing_support::directory_entries(other.path()).size(), 1u) << "nothing written";
    }
}

// An SRCMOD header with a chosen SVF line, avTr = 2 s, one row without RISE.
std::string with_svf(const std::string& svf) {
    return "% Loc  : LAT = 0 LON = 0 DEP = 5\n% Mech : STRK = 0 DIP = 90 RAKE = 0\n% Rupt : avTr = 2.0 s avVr = 3 km/s\n"
           "% Invs : Dx = 1 km Dz = 1 km\n% SVF  : " + svf + "   (type of slip-velocity function used)\n"
           "% LAT LON Z SLIP TRUP\n0 0 5 1 0\n";
}

TEST(PublishedVariants, SvfsReadLooselyOrRefusedWithTheNearestShapes) {
    struct Case {
        std::string svf, outcome;
    };
    const std::vector<Case> cases = {
        {"assym. cosine", "SVF 'assym. cosine': asymmetric cosine, rise = fall = RISE/2"},
        {"AsymmetricCosine", "SVF 'AsymmetricCosine': asymmetric cosine, rise = fall = RISE/2"},
        {"triang", "SVF 'triang': triangle, RISE its duration"},
        {"geodetic model", "SVF 'geodetic model' names no pulse: the command line's brune (--shape)"},
        {"tsunami modeling", "SVF 'tsunami modeling' names no pulse: the command line's brune (--shape)"},
        {"EGF", "SVF 'EGF' names no pulse: the command line's brune (--shape)"},
        {"unknown", "SVF 'unknown' names no pulse: the command line's brune (--shape)"},
        {"not-applicable", "SVF 'not-applicable' names no pulse: the command line's brune (--shape)"},
        {"tanhyp", "!f.fsp:5: SVF 'tanhyp' is a family defined only in its paper; the closest shapes here: hann or gaussian"},
        {"smooth ramp", "!f.fsp:5: SVF 'smooth ramp' is a family defined only in its paper; the closest shapes here: hann"},
        {"parab.ramp", "!f.fsp:5: SVF 'parab.ramp' is a family defined only in its paper; the closest shapes here: triangle"},
        {"smooth step fct", "!f.fsp:5: SVF 'smooth step fct' is a family defined only in its paper; the closest shapes here: hann or half-sine"},
        {"composite", "!f.fsp:5: SVF 'composite' is a family defined only in its paper; the closest shapes here: liu"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("f.fsp"), with_svf(c.svf));
        const Outcome result = rupture(dir.path(), {"f.fsp"});
        if (c.outcome[0] == '!') {
            EXPECT_EQ(result.status, 65) << c.svf;
            EXPECT_TRUE(has(result.err, "exp-slipv: " + c.outcome.substr(1))) << result.err;
            EXPECT_TRUE(has(result.err, "give --shape=NAME")) << result.err;
            // With the shape given, it converts, avTr its time scale.
            const Outcome shaped = rupture(dir.path(), {"--shape=triangle", "f.fsp"});
            EXPECT_EQ(shaped.status, 0) << shaped.err;
            EXPECT_TRUE(has(shaped.out, " Pulse triangle, duration = 2 s")) << shaped.out;
            continue;
        }
        ASSERT_EQ(result.status, 0) << c.svf << result.err;
        EXPECT_TRUE(has(result.out, " line 5: " + c.outcome)) << result.out;
        EXPECT_TRUE(has(result.out, " line 3: rise time avTr = 2 s for every subfault")) << result.out;
    }
    // The command line's pulse takes avTr as its time to 95 % of the slip:
    // a brune of tau = 2 / 4.7439 s (the 95 % point of 1 - (1 + x) e^-x).
    TempDir dir;
    write_file(dir.file("f.fsp"), with_svf("unknown"));
    const Outcome result = rupture(dir.path(), {"--report", "f.fsp"});
    ASSERT_EQ(result.status, 0);
    const double x95 = 4.743864518;
    EXPECT_TRUE(has(result.out, " Pulse brune, tau = " + std::to_string(2.0 / x95).substr(0, 6))) << result.out;
}

// The header's Mw beside the computed one (2/3 (log10 M0 - 9.1) of the
// rows' 7e16 N m: 5.163); where they differ by more than 0.01, the form of
// the header's own Mo that gives it: 2/3 log10(7e23 dyne cm) - 10.7 =
// 5.197 for 5.2, 2/3 (log10 7e16 - 9.1) = 5.163 for 5.16.
TEST(PublishedVariants, TheStatedMwIsShownWithItsForm) {
    const std::string tail = "; the Mw above is 2/3 (log10 M0 - 9.1) with M0 in N m\n";
    const std::vector<std::tuple<std::string, std::string, const char*>> cases = {
        {"Mw = 5.2", " Mw stated by the model = 5.2, its Mo as 2/3 log10 Mo - 10.7 with Mo in dyne cm" + tail,
         "2/3 log10 Mo - 10.7 with Mo in dyne cm"},
        {"Mw = 5.16", " Mw stated by the model = 5.16\n", "2/3 (log10 Mo - 9.1) with Mo in N m"},
        {"Mw = 5.3", " Mw stated by the model = 5.3, from neither common form of its Mo" + tail, nullptr},
    };
    for (const auto& [mw, line, form] : cases) {
        TempDir dir;
        write_file(dir.file("u.fsp"), replaced_once(usgs, "Mw = 5.2", mw));
        const Outcome result = rupture(dir.path(), {"--report", "u.fsp"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(has(result.out, " Mw = 5.163")) << result.out;
        EXPECT_TRUE(has(result.out, line)) << mw << "\n" << result.out;
        const nlohmann::json r = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture");
        EXPECT_EQ(r.at("stated_mw").get<double>(), std::stod(mw.substr(5)));
        EXPECT_EQ(r.at("stated_mw_form"), form ? nlohmann::json(form) : nlohmann::json(nullptr)) << mw;
    }
}

// A model whose moment is far from the Mo its header states: a warning
// giving the rows' share of it, blaming units only near a unit's ratio
// (100, 10^4 and their inverses); none within a factor 2, as published
// headers and rows differ.
TEST(PublishedVariants, AMomentFarFromTheStatedOneIsWarnedOf) {
    const std::string other_cause = ": an Mo from another rigidity or another inversion, as published headers' differ from their "
                                    "rows by up to a factor 2?\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {usgs, ""},
        {replaced_once(usgs, "Mo = 7.0e+16 Nm", "Mo = 1.0e+17 Nm"), ""},
        {replaced_once(usgs, "Mo = 7.0e+16 Nm", "Mo = 7.0e+14 Nm"),
         "exp-slipv: warning: u.fsp: the rows give 100 of the stated Mo (7e+16 against 7e+14 N m): slip in cm where m is "
         "expected, or an area in cm^2 where m^2 is expected?\n"},
        {replaced_once(usgs, "Mo = 7.0e+16 Nm", "Mo = 7.0e+18 Nm"),
         "exp-slipv: warning: u.fsp: the rows give 0.01 of the stated Mo (7e+16 against 7e+18 N m): slip in m where cm is "
         "expected, or an area in m^2 where cm^2 is expected?\n"},
        {replaced_once(usgs, "Mo = 7.0e+16 Nm", "Mo = 7.0e+20 Nm"),
         "exp-slipv: warning: u.fsp: the rows give 0.0001 of the stated Mo (7e+16 against 7e+20 N m): slip in m where cm is "
         "expected, or an area in m^2 where cm^2 is expected?\n"},
        {replaced_once(usgs, "Mo = 7.0e+16 Nm", "Mo = 1.41414141e+17 Nm"),
         "exp-slipv: warning: u.fsp: the rows give 0.495 of the stated Mo (7e+16 against 1.414141e+17 N m)" + other_cause},
        {replaced_once(usgs, "Mo = 7.0e+16 Nm", "Mo = 7.0e+15 Nm"),
         "exp-slipv: warning: u.fsp: the rows give 10 of the stated Mo (7e+16 against 7e+15 N m)" + other_cause},
    };
    for (const auto& [text, warning] : cases) {
        TempDir dir;
        write_file(dir.file("u.fsp"), text);
        const Outcome result = rupture(dir.path(), {"u.fsp"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, warning);
    }
}

// An SRCMOD header whose medium varies; one subfault of 2 m on 1 km^2 at
// 5 km (a centre row).
std::string with_medium(const std::string& medium, const std::string& depth = "5") {
    return "% Loc  : LAT = 0 LON = 0 DEP = 5\n% Mech : STRK = 0 DIP = 90 RAKE = 0\n% Invs : Dx = 1 km Dz = 1 km\n% SVF  : triang\n" + medium +
           "% Coordinates are given for center of each subfault\n% LAT LON Z SLIP TRUP RISE\n0 0 " + depth + " 2 0 1\n";
}

TEST(PublishedVariants, MuFromWhatTheFileStates) {
    const std::string water_on_top =
        "% VELOCITY-DENSITY STRUCTURE\n% No. of layers = 2\n% DEPTH P-VEL S-VEL DENS QP QS\n% [km] [km/s] [km/s] [g/cm^3]\n"
        "%  0.0 1.5 0.0 1.0 1000 500\n%  1.0 6.0 3.0 2.5 1000 500\n%\n";
    const std::string no_density =
        "% VELOCITY-DENSITY STRUCTURE\n% No. of layers = 2\n% DEPTH P-VEL S-VEL DENS QP QS\n% [km] [km/s] [km/s] [g/cm^3]\n"
        "%  0.0 5.0 3.0 0.00 1000 500\n%  4.0 6.0 3.5 0.00 1000 500\n%\n";
    const std::string stated =
        "% VELOCITY-DENSITY STRUCTURE\n% No. of layers = 1\n%\n% Crustal Model unknown for this model; assumed shear modulus:\n"
        "%   [10**10 N/m^2]\n%  3.30\n%\n";
    struct Case {
        std::string name, medium;
        std::vector<std::string> args;
        double mu;              // Pa; 0: refused
        std::string note, from;  // the decision and the report's rigidity_from
    };
    const std::vector<Case> cases = {
        {"stated on three lines", stated, {}, 3.3e10, " line 10: mu = 3.3e+10 Pa, the shear modulus the file states, for 1 subfault", "stated modulus"},
        {"stated on one line", "% assumed shear modulus [10**10 N/m^2] 2.80\n", {}, 2.8e10,
         " line 5: mu = 2.8e+10 Pa, the shear modulus the file states", "stated modulus"},
        {"no density: --rigidity", no_density, {"--rigidity=2e10"}, 2e10, " mu = 2e+10 Pa (--rigidity): the file gives no medium", "--rigidity"},
        {"no density, a stated modulus", no_density + stated, {}, 3.3e10, "the velocity structure gives no density (DENS 0 or missing)",
         "stated modulus"},
        {"a water layer on top", water_on_top, {}, 2500.0 * 3000.0 * 3000.0,
         " line 5: mu = DENS x S-VEL^2 of the layer at the subfault's centre, for 1 subfault", "layer table"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("f.fsp"), with_medium(c.medium));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--report", "f.fsp"});
        const Outcome result = rupture(dir.path(), args);
        ASSERT_EQ(result.status, 0) << c.name << result.err;
        char want[64];
        std::snprintf(want, sizeof want, " M0 (N m) = %.7g\n", c.mu * 1e6 * 2.0);
        EXPECT_TRUE(has(result.out, want)) << c.name << "\n" << result.out;
        EXPECT_TRUE(has(result.out, c.note)) << c.name << "\n" << result.out;
        const auto report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")));
        EXPECT_EQ(report["rupture"]["rigidity_from"], c.from) << c.name;
    }
    // A subfault inside the water layer has no rigidity.
    TempDir dir;
    write_file(dir.file("f.fsp"), with_medium(water_on_top, "0.5"));
    const Outcome result = rupture(dir.path(), {"f.fsp"});
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, "exp-slipv: f.fsp:14: a subfault at 0.5 km, inside the layer of line 9 whose S-VEL or DENS is 0: no rigidity\n");
}

// Two segments: the first with its own Dx Dz line, the second only with
// LEN x WID = 8 x 4 km in 4 top-centre rows at two depths: 4 x 2 km
// subfaults, moved down by Dz/2 = 1 km, not the header's 1 km / 2.
TEST(PublishedVariants, EachSegmentHasItsOwnSubfaultSize) {
    const std::string model =
        "% Loc  : LAT = 0 LON = 0 DEP = 3\n% Mech : STRK = 90 DIP = 90 RAKE = 0\n% Invs : Dx = 1 km Dz = 1 km\n% SVF  : triang\n"
        "% Coordinates are given for top-center of each subfault or segment\n"
        "% SEGMENT # 1: STRIKE = 90 deg DIP = 90 deg\n% Dx = 2 km Dz = 3 km\n% Nsbfs = 1 subfaults\n"
        "% LAT LON Z SLIP TRUP RISE\n0 -0.05 1 1 0 1\n"
        "% SEGMENT # 2: STRIKE = 90 deg DIP = 90 deg\n% LEN = 8 km WID = 4 km\n% Nsbfs = 4 subfaults\n"
        "% LAT LON Z SLIP TRUP RISE\n0 0.0 1 1 0 1\n0 0.036 1 1 0 1\n0 0.0 3 1 0 1\n0 0.036 3 1 0 1\n";
    TempDir dir;
    write_file(dir.file("f.fsp"), model);
    const Outcome result = rupture(dir.path(), {"f.fsp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(has(result.out, " line 7: segment 1: its own Dx = 2 km, Dz = 3 km, not the header's (line 3)")) << result.out;
    EXPECT_TRUE(has(result.out, " line 12: segment 2: LEN x WID = 8 x 4 km in 4 rows (2 x 2 subfaults): Dx = 4 km, Dz = 2 km")) << result.out;
    const SrfText srf = read_srf(read_file(dir.file("Exp_Rupture.srf")));
    ASSERT_EQ(srf.blocks.size(), 2u);
    EXPECT_EQ(srf.blocks[0][0].head[5], "6.000000e+10");
    EXPECT_EQ(srf.blocks[0][0].head[2], "2.50000");
    const char* depths[] = {"2.00000", "2.00000", "4.00000", "4.00000"};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(srf.blocks[1][p].head[5], "8.000000e+10") << p;
        EXPECT_EQ(srf.blocks[1][p].head[2], depths[p]) << p;
    }
    EXPECT_TRUE(has(result.out, " M0 (N m) = 1.14e+18\n")) << "3e10 x (6 + 4 x 8) km^2 x 1 m\n" << result.out;
}

// A geodetic model's oddities, each read and said: a header line that lost
// its '%', a blank avVr, negative slip, negative onsets.
TEST(PublishedVariants, OddRowsAreReadAndSaid) {
    const std::string model =
        "% Loc  : LAT = 0 LON = 0 DEP = 5\n% Mech : STRK = 0 DIP = 90 RAKE = 90\n% Rupt : avTr = 1.0 s  avVr =  km/s\n"
        "% Invs : Dx = 1 km Dz = 1 km\n% SVF  : triang\n"
        "\t10.0\t0.0\t0.0\n"
        "% Coordinates are given for center of each subfault\n% LAT LON Z SLIP RAKE TRUP\n"
        "0 0 5 1.5 90 -0.8\n0 0.009 5 -0.5 90 0.2\n0 0.018 5 -0.25 -80 1.0\n";
    TempDir dir;
    write_file(dir.file("f.fsp"), model);
    const Outcome result = rupture(dir.path(), {"--report", "f.fsp"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(has(result.out, " line 6: a line without '%' among the header lines, before the column line: skipped")) << result.out;
    EXPECT_TRUE(has(result.out, " line 10: 2 rows with negative slip: slip in the opposite sense, rake + 180 degrees")) << result.out;
    EXPECT_TRUE(has(result.out, " line 9: 1 negative TRUP (the earliest -0.8 s): every onset moved by +0.8 s")) << result.out;
    const SrfText srf = read_srf(read_file(dir.file("Exp_Rupture.srf")));
    const char* rakes[] = {"90.00", "270.00", "100.00"};
    const char* slips[] = {"1.5000000e+02", "5.0000000e+01", "2.5000000e+01"};
    const char* onsets[] = {"0.000000", "1.000000", "1.800000"};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(srf.blocks[0][p].slip[0], rakes[p]) << p;
        EXPECT_EQ(srf.blocks[0][p].slip[1], slips[p]) << p;
        EXPECT_EQ(srf.blocks[0][p].head[6], onsets[p]) << p;
    }
    // The decisions on record, with their lines, in the report.
    const auto report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")))["rupture"];
    std::vector<std::pair<std::int64_t, std::string>> read_as;
    for (const auto& d : report["read_as"]) read_as.emplace_back(d["line"].get<std::int64_t>(), d["topic"].get<std::string>());
    for (const auto& want : std::vector<std::pair<std::int64_t, std::string>>{{6, "header"}, {5, "pulse"}, {7, "positions"}, {1, "hypocentre"},
                                                                               {10, "rows"}, {9, "onsets"}, {0, "medium"}})
        EXPECT_NE(std::find(read_as.begin(), read_as.end(), want), read_as.end()) << want.first << " " << want.second << "\n" << report.dump(1);
}

// A .param segment of 2 x 2 subfaults of 2 km, strike 90 (east), dip 90,
// from 1 km down: its rows are the first point sources (row 1 at the
// boundary's first corner), each centre 1 km east and 1 km down of its row.
// The boundary's corners in both orders real files use.
TEST(PublishedVariants, ParamRowsMoveToTheirSubfaultsCentres) {
    const double d = 2.0 / km_per_degree, e = 4.0 / km_per_degree;  // 2 and 4 km of longitude at the equator
    char along_first[256], down_first[256];
    std::snprintf(along_first, sizeof along_first, "0 0 1\n%.6f 0 1\n%.6f 0 5\n0 0 5\n0 0 1\n", e, e);
    std::snprintf(down_first, sizeof down_first, "0 0 1\n0 0 5\n%.6f 0 5\n%.6f 0 1\n0 0 1\n", e, e);
    for (const char* corners : {along_first, down_first}) {
        char rows[512];
        std::snprintf(rows, sizeof rows,
                      "0 0 1 100 0 90 90 0 1 1 6e23\n0 %.6f 1 100 0 90 90 1 1 1 6e23\n0 0 3 100 0 90 90 2 1 1 6e23\n0 %.6f 3 100 0 90 90 3 1 1 6e23\n",
                      d, d);
        const std::string model = "#Total number of fault_segments=     1\n"
                                  "#Fault_segment =   1 nx(Along-strike)=  2 Dx= 2.00km ny(downdip)=  2 Dy= 2.00km\n"
                                  "#Boundary of Fault_segment     1. EQ in cell 1,1. Lon: 0.0000   Lat: 0.0000\n"
                                  "#Lon.  Lat.  Depth\n" + std::string(corners) +
                                  "#Lat. Lon. depth slip rake strike dip t_rup t_ris t_fal mo\n" + rows;
        TempDir dir;
        write_file(dir.file("m.param"), model);
        const Outcome result = rupture(dir.path(), {"m.param"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(has(result.out, " line 4: segment 1: the rows are the subfaults' first point sources (row 1 at the boundary's first corner): "
                                    "each moved to its subfault's centre"))
            << result.out;
        const SrfText srf = read_srf(read_file(dir.file("Exp_Rupture.srf")));
        const double east[] = {1, 3, 1, 3}, depth[] = {2, 2, 4, 4};
        for (int p = 0; p < 4; ++p) {
            EXPECT_NEAR(std::stod(srf.blocks[0][p].head[0]) * km_per_degree, east[p], 2e-4) << p;
            EXPECT_EQ(srf.blocks[0][p].head[1], "0.000000");
            EXPECT_NEAR(std::stod(srf.blocks[0][p].head[2]), depth[p], 1e-5) << p;
        }
    }
}

}  // namespace

namespace {

// A header number is read whole or refused: a decimal comma read as far as
// the comma put a hypocentre 63 km off without a word.  Each case damages
// one number of a model that reads, then runs it as a user does.
TEST(PublishedVariants, HeaderNumbersAreReadWholeOrRefused) {
    const std::string param = "#Total number of fault_segments=     1\n"
                              "#Fault_segment =   1 nx(Along-strike)=  2 Dx= 2.00km ny(downdip)=  1 Dy= 2.00km\n"
                              "#Boundary of Fault_segment     1. EQ in cell 1,1. Lon: 0.0000   Lat: 0.0000\n"
                              "#Lon.  Lat.  Depth\n"
                              "0 0 1\n0.036 0 1\n0.036 0 3\n0 0 3\n0 0 1\n"
                              "#Lat. Lon. depth slip rake strike dip t_rup t_ris t_fal mo\n"
                              "0 0 1 100 0 90 90 0 1 1 6e23\n0 0.018 1 100 0 90 90 1 1 1 6e23\n";
    struct Case {
        std::string file, text, error;  // error empty: the damage is harmless and the model reads
    };
    const std::vector<Case> cases = {
        {"m.fsp", replaced_once(usgs, "LAT = 0.0  LON", "LAT = -31,57  LON"), "m.fsp:1: LAT '-31,57': not a number"},
        {"m.fsp", replaced_once(usgs, "LON = 0.0  DEP", "LON = 0,5  DEP"), "m.fsp:1: LON '0,5': not a number"},
        {"m.fsp", replaced_once(usgs, "DEP = 5.0", "DEP = 22,4"), "m.fsp:1: DEP '22,4': not a number"},
        {"m.fsp", replaced_once(usgs, "Mo = 7.0e+16", "Mo = 7,0e+16"), "m.fsp:2: MO '7,0e+16': not a number"},
        {"m.fsp", replaced_once(usgs, "Dx = 2 km", "Dx = 2,5 km"), "m.fsp:6: DX '2,5': not a number"},
        {"m.fsp", replaced_once(usgs, "avVr =  3.0", "avVr =  3.0x"), "m.fsp:4: AVVR '3.0x': not a number"},
        {"m.fsp", replaced_once(usgs, "No. of layers = 1", "No. of layers = 1,5"), "m.fsp:11: No. of layers '1,5': not a number"},
        {"m.fsp", replaced_once(usgs, "% 0.0 5.0 2.0 2.5", "% 0,0 5.0 2.0 2.5"), "m.fsp:14: layer value '0,0': not a number"},
        // A unit glued on, and the comma between two fields, are no damage.
        {"m.fsp", replaced_once(usgs, "Dx = 2 km", "Dx = 2km"), ""},
        {"m.fsp", replaced_once(usgs, "avVr =  3.0 km/s", "avVr =  3.0km/s"), ""},
        {"m.fsp", replaced_once(usgs, "LAT = 0.0  LON = 0.0  DEP", "LAT = 0.0,  LON = 0.0,  DEP"), ""},
        {"m.param", param, ""},
        {"m.param", replaced_once(param, "Dx= 2.00km", "Dx= 2,00km"), "m.param:2: DX '2,00km': not a number"},
        {"m.param", replaced_once(param, "Dx= 2.00km", "Dx= 2.00kmx"), "m.param:2: DX '2.00kmx': not a number"},
        {"m.param", replaced_once(param, "0.036 0 3", "0,036 0 3"), "m.param:7: boundary corner '0,036': not a number"},
        {"m.param", replaced_once(param, "0 0.018 1 100", "0 0,018 1 100"), "m.param:12: Lon '0,018': not a number"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file(c.file), c.text);
        const Outcome result = rupture(dir.path(), {c.file});
        if (c.error.empty()) {
            EXPECT_EQ(result.status, 0) << c.text << result.err;
            continue;
        }
        EXPECT_EQ(result.status, 65) << c.error;
        EXPECT_EQ(result.err, "exp-slipv: " + c.error + "\n");
        EXPECT_EQ(result.out, "") << c.error;
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 1u) << c.error << ": a file was written";
    }
}

}  // namespace
