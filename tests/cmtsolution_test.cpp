// The CMTSOLUTION lists of the rupture mode, end to end: what the program
// writes is read back by a reader written here from the solver's rules
// (lines counted, blocks of 13 or 14, values after the first ':', dates
// checked field by field), and every value is checked against Aki &
// Richards' double couple, the pulses' moments and slips worked out here in
// long double, never against the program's routines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cmtsolution/double_couple.hpp"
#include "cmtsolution/gaussian_rate.hpp"
#include "source/recorded_pulse.hpp"
#include "source/shape.hpp"
#include "support/child.hpp"
#include "support/csv_records.hpp"
#include "support/shape_reference.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::Outcome;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::Wide;
using testing_support::write_file;
constexpr Wide pi = std::numbers::pi_v<Wide>;
constexpr int timeout_ms = 120000;
constexpr double dyne_cm_per_nm = 1e7;

Outcome rupture(const std::string& dir, std::vector<std::string> args) {
    return testing_support::run_mode("rupture", dir, std::move(args), {}, timeout_ms);
}

std::string shared_dir() { return EXPSLIPV_SHARED_DIR; }

// A CSV field as a script reads it: strtod over all of it.
double num(const std::string& field) {
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: '" << field << "'";
    return v;
}

// --- a CMTSOLUTION list read by the solver's rules -------------------------

struct Tensor {
    double rr = 0, tt = 0, pp = 0, rt = 0, rp = 0, tp = 0;
    double moment() const {  // sqrt(sum Mij^2 / 2)
        return std::sqrt((rr * rr + tt * tt + pp * pp) / 2 + rt * rt + rp * rp + tp * tp);
    }
};

struct CmtSource {
    std::vector<std::string> pde;  // the PDE line's fields
    std::string name;
    double time_shift = 0, half_duration = 0, lat = 0, lon = 0, depth = 0;
    Tensor m;
    std::string function;  // the 14th line
};

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Fields of the PDE line as the solver reads them: the date and time one
// by one, refused when not a date.
void check_pde(const std::vector<std::string>& f, std::size_t line) {
    ASSERT_EQ(f.size(), 13u) << "line " << line;
    EXPECT_EQ(f[0], "PDE");
    const int year = std::stoi(f[1]), month = std::stoi(f[2]), day = std::stoi(f[3]);
    const int hour = std::stoi(f[4]), minute = std::stoi(f[5]);
    const double second = std::stod(f[6]);
    const int days[] = {31, leap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    EXPECT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1]) << "line " << line;
    EXPECT_TRUE(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60) << "line " << line;
}

double after_colon(const std::string& line, const std::string& label, std::size_t number) {
    const std::size_t colon = line.find(':');
    EXPECT_NE(colon, std::string::npos) << "line " << number;
    EXPECT_EQ(line.substr(0, colon), label) << "line " << number;
    std::string rest = line.substr(colon + 1);
    char* end = nullptr;
    const double v = std::strtod(rest.c_str(), &end);
    while (*end == ' ') ++end;
    EXPECT_TRUE(end != rest.c_str() && *end == '\0') << "line " << number << ": '" << line << "'";
    return v;
}

// Every line counted, blocks of `block` lines, no blank line anywhere.
std::vector<CmtSource> read_cmt(const std::string& text, std::size_t block) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "the last line has no end";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(lines.size() % block, 0u) << lines.size() << " lines";
    std::vector<CmtSource> sources;
    const char* labels[] = {"event name", "time shift", "half duration", "latorUTM", "longorUTM", "depth",
                            "Mrr", "Mtt", "Mpp", "Mrt", "Mrp", "Mtp"};
    for (std::size_t b = 0; b + block <= lines.size(); b += block) {
        for (std::size_t k = b; k < b + block; ++k) {
            EXPECT_FALSE(lines[k].empty()) << "a blank line " << k + 1;
            EXPECT_LE(lines[k].size(), 256u);
        }
        CmtSource s;
        std::istringstream pde(lines[b]);
        for (std::string w; pde >> w;) s.pde.push_back(w);
        check_pde(s.pde, b + 1);
        const std::size_t colon = lines[b + 1].find(':');
        EXPECT_EQ(lines[b + 1].substr(0, colon), labels[0]);
        std::istringstream name(lines[b + 1].substr(colon + 1));
        name >> s.name;
        double* values[] = {&s.time_shift, &s.half_duration, &s.lat, &s.lon, &s.depth, &s.m.rr, &s.m.tt, &s.m.pp, &s.m.rt, &s.m.rp, &s.m.tp};
        for (std::size_t k = 0; k < 11; ++k) *values[k] = after_colon(lines[b + 2 + k], labels[k + 1], b + 3 + k);
        if (block == 14) s.function = lines[b + 13];
        sources.push_back(s);
    }
    return sources;
}

// --- Aki & Richards' double couple, north-east-down, to Harvard -------------

Tensor aki_richards(Wide strike, Wide dip, Wide rake, Wide m0) {
    const Wide f = strike * pi / 180, d = dip * pi / 180, l = rake * pi / 180;
    const Wide xx = -m0 * (std::sin(d) * std::cos(l) * std::sin(2 * f) + std::sin(2 * d) * std::sin(l) * std::sin(f) * std::sin(f));
    const Wide xy = m0 * (std::sin(d) * std::cos(l) * std::cos(2 * f) + std::sin(2 * d) * std::sin(l) * std::sin(2 * f) / 2);
    const Wide xz = -m0 * (std::cos(d) * std::cos(l) * std::cos(f) + std::cos(2 * d) * std::sin(l) * std::sin(f));
    const Wide yy = m0 * (std::sin(d) * std::cos(l) * std::sin(2 * f) - std::sin(2 * d) * std::sin(l) * std::cos(f) * std::cos(f));
    const Wide yz = -m0 * (std::cos(d) * std::cos(l) * std::sin(f) - std::cos(2 * d) * std::sin(l) * std::cos(f));
    const Wide zz = m0 * std::sin(2 * d) * std::sin(l);
    return {double(zz), double(xx), double(yy), double(xz), double(-yz), double(-xy)};
}

void expect_tensor_near(const Tensor& got, const Tensor& want, double tolerance, const std::string& what) {
    const double scale = want.moment();
    EXPECT_NEAR(got.rr, want.rr, tolerance * scale) << what;
    EXPECT_NEAR(got.tt, want.tt, tolerance * scale) << what;
    EXPECT_NEAR(got.pp, want.pp, tolerance * scale) << what;
    EXPECT_NEAR(got.rt, want.rt, tolerance * scale) << what;
    EXPECT_NEAR(got.rp, want.rp, tolerance * scale) << what;
    EXPECT_NEAR(got.tp, want.tp, tolerance * scale) << what;
}

TEST(DoubleCouple, AkiAndRichardsInHarvardsAxesForEveryQuadrant) {
    const double m0 = 3.7e24;
    for (double strike : {0.0, 17.0, 90.0, 143.5, 211.0, 359.0})
        for (double dip : {5.0, 38.0, 60.0, 90.0})
            for (double rake : {-180.0, -97.0, -45.0, 0.0, 13.0, 90.0, 151.0}) {
                const exp_slipv::HarvardTensor h = exp_slipv::double_couple(strike, dip, rake, m0);
                const Tensor got{h.mrr, h.mtt, h.mpp, h.mrt, h.mrp, h.mtp};
                expect_tensor_near(got, aki_richards(strike, dip, rake, m0), 1e-14,
                                   std::to_string(strike) + " " + std::to_string(dip) + " " + std::to_string(rake));
                EXPECT_NEAR(got.moment(), m0, 1e-14 * m0);
                // A double couple: no trace, and a zero determinant.
                EXPECT_NEAR(got.rr + got.tt + got.pp, 0.0, 1e-14 * m0);
            }
}

TEST(DoubleCouple, WholeQuarterTurnsGiveExactZeros) {
    // The vertical strike-slip fault along north: only Mtp, exactly -M0.
    const exp_slipv::HarvardTensor h = exp_slipv::double_couple(0.0, 90.0, 0.0, 1e25);
    EXPECT_EQ(h.mtp, -1e25);
    for (double v : {h.mrr, h.mtt, h.mpp, h.mrt, h.mrp}) EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(std::signbit(h.mrr) || std::signbit(h.mrt));
    // A 45-degree thrust on a fault striking east: the pressure axis runs
    // north-south, so Mrr = M0, Mtt = -M0 and nothing else.
    const exp_slipv::HarvardTensor t = exp_slipv::double_couple(90.0, 45.0, 90.0, 1.0);
    EXPECT_EQ(t.mrr, 1.0);
    EXPECT_EQ(t.mtt, -1.0);
    EXPECT_EQ(t.mpp, 0.0);
    EXPECT_EQ(t.mrp, 0.0);
    EXPECT_EQ(t.mtp, 0.0);
}

// --- a small fault whose every swap, sign or axis error shows ---------------

struct Row {
    double lon, lat, depth, strike, dip, rake, area, slip, onset;
    std::string shape;
    std::map<std::string, Wide> parameters;  // as shape_reference names them
};

// Four subfaults away from 0 and 90 everywhere, four pulse shapes.
const std::vector<Row> rows = {
    {138.412, 36.217, 7.5, 37.0, 28.0, 71.0, 2.4e6, 1.8, 0.0, "brune", {{"tau", 0.8L}}},
    {138.455, 36.251, 9.25, 213.0, 61.0, -122.0, 1.6e6, 0.6, 1.37, "triangle", {{"duration", 2.0L}, {"peak-ratio", 0.3L}}},
    {138.498, 36.283, 11.0, 301.5, 47.0, 12.0, 3.1e6, 2.7, 2.914, "boxcar", {{"duration", 1.5L}}},
    {138.540, 36.319, 12.75, 164.0, 83.0, -33.0, 0.9e6, 0.25, 4.2, "yoffe", {{"rise", 1.2L}, {"smoothing", 0.15L}}},
};

std::string table() {
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,shape,tau_s,duration_s,peak_ratio,rise_s,smoothing_s\n";
    for (const Row& r : rows) {
        std::ostringstream line;
        line.precision(17);
        const auto p = [&](const char* name) {
            const auto it = r.parameters.find(name);
            return it == r.parameters.end() ? std::string() : std::to_string(static_cast<double>(it->second));
        };
        line << r.lon << "," << r.lat << "," << r.depth << "," << r.strike << "," << r.dip << "," << r.rake << "," << r.area << ","
             << r.slip << "," << r.onset << "," << r.shape << "," << p("tau") << "," << p("duration") << "," << p("peak-ratio") << ","
             << p("rise") << "," << p("smoothing") << "\n";
        csv += line.str();
    }
    return csv;
}

// The pulse's end: its duration, or where the slip of an endless one is 1.
Wide end_of(const Row& r) {
    if (r.shape == "brune") return 60 * r.parameters.at("tau");
    if (r.shape == "yoffe") return r.parameters.at("rise") + 2 * r.parameters.at("smoothing");
    return r.parameters.at("duration");
}

struct Spread {
    Wide centroid, deviation;
};

// Its centroid and deviation from the slip: the integrals of 1 - s and of
// 2 t (1 - s).
Spread reference_spread(const Row& r) {
    const testing_support::ShapeReference ref = testing_support::shape_reference(r.shape, r.parameters);
    const Wide end = end_of(r);
    const int pieces = r.shape == "yoffe" ? 48 : 400;
    const Wide first = testing_support::quadrature([&](Wide t) { return 1 - ref.s(t); }, 0, end, pieces);
    const Wide second = testing_support::quadrature([&](Wide t) { return 2 * t * (1 - ref.s(t)); }, 0, end, pieces);
    return {first, std::sqrt(second - first * first)};
}

constexpr double rigidity = 3.3e10;

TEST(CmtSolution, EveryBlockIsItsSubfaultsDoubleCoupleAtItsCentroidTime) {
    TempDir dir;
    write_file(dir.file("m.csv"), table());
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "--rigidity=3.3e10", "--origin-time=2019-07-06T03:19:53.04",
                                                "--report", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<CmtSource> list = read_cmt(read_file(dir.file("Exp_Rupture_CMTSOLUTION")), 13);
    ASSERT_EQ(list.size(), rows.size());
    const nlohmann::json report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")))["rupture"];
    double sum = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const CmtSource& s = list[i];
        const std::string what = "source " + std::to_string(i + 1);
        // The event: the origin given, the hypocentre (the earliest
        // subfault), its Mw, the model's name.
        EXPECT_EQ(std::vector<std::string>(s.pde.begin(), s.pde.begin() + 7),
                  (std::vector<std::string>{"PDE", "2019", "07", "06", "03", "19", "53.04"}));
        EXPECT_NEAR(std::stod(s.pde[7]), rows[0].lat, 5e-5);
        EXPECT_NEAR(std::stod(s.pde[8]), rows[0].lon, 5e-5);
        EXPECT_NEAR(std::stod(s.pde[9]), rows[0].depth, 5e-3);
        EXPECT_EQ(s.pde[10], s.pde[11]);
        EXPECT_NEAR(std::stod(s.pde[10]), double(report["mw"]), 0.05);
        EXPECT_EQ(s.pde[12], "m");
        EXPECT_EQ(s.name, "m_00000" + std::to_string(i + 1));
        EXPECT_NEAR(s.lat, r.lat, 5e-7) << what;
        EXPECT_NEAR(s.lon, r.lon, 5e-7) << what;
        EXPECT_NEAR(s.depth, r.depth, 5e-6) << what;
        const double m0 = rigidity * r.area * r.slip * dyne_cm_per_nm;
        expect_tensor_near(s.m, aki_richards(r.strike, r.dip, r.rake, m0), 1e-7, what);
        EXPECT_NEAR(s.m.moment(), m0, 1e-6 * m0) << what;
        sum += s.m.moment();
        const Spread spread = reference_spread(r);
        EXPECT_NEAR(s.time_shift, r.onset + double(spread.centroid), 1e-6) << what;
        EXPECT_NEAR(s.half_duration, 2.3023 * double(spread.deviation), 1e-6) << what;
    }
    EXPECT_NEAR(sum / dyne_cm_per_nm, double(report["moment_Nm"]), 1e-6 * double(report["moment_Nm"]));
    EXPECT_NE(result.out.find(" Origin (UTC) = 2019-07-06T03:19:53.04, from --origin-time\n"), std::string::npos) << result.out;
}

TEST(CmtSolution, TheVerticalStrikeSlipFaultAlongNorthIsMtpAlone) {
    TempDir dir;
    // mu A D = 1e10 x 1e7 m^2 x 10 m = 1e18 N m = 1e25 dyne cm.
    write_file(dir.file("m.csv"), "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n-117.5,34.2,8,0,90,0,1e7,10,0\n");
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "--rigidity=1e10", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<CmtSource> list = read_cmt(read_file(dir.file("Exp_Rupture_CMTSOLUTION")), 13);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].m.tp, -1e25);
    for (double v : {list[0].m.rr, list[0].m.tt, list[0].m.pp, list[0].m.rt, list[0].m.rp}) EXPECT_EQ(v, 0.0);
    // No date in a table: the placeholder, said.
    EXPECT_EQ(std::vector<std::string>(list[0].pde.begin() + 1, list[0].pde.begin() + 7),
              (std::vector<std::string>{"2000", "01", "01", "00", "00", "00.00"}));
    EXPECT_NE(result.out.find(" Origin (UTC) = 2000-01-01T00:00:00.00, from none in the model: a placeholder"), std::string::npos);
}

// The grid's values of each file: 0 until the onset, the slip's integral,
// exactly 1 once the pulse is over; their sum times each M0 the moment the
// moment-rate file gives at each sample.
TEST(CmtSolution, EachFunctionFileIsItsPulsesSlipOnTheSolversGrid) {
    TempDir dir;
    write_file(dir.file("m.csv"), table());
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution-stf", "--rigidity=3.3e10", "--dt=0.02", "--steps=900",
                                                "--stf-path=DATA/fault", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<CmtSource> list = read_cmt(read_file(dir.file("Exp_Rupture_CMTSOLUTION_STF")), 14);
    ASSERT_EQ(list.size(), rows.size());
    const auto moment_rows = testing_support::records(read_file(dir.file("Exp_MomentRate.csv")));
    std::vector<double> released(moment_rows.size(), 0.0);
    const double dt = 0.02;
    double earliest_onset = rows[0].onset;
    for (const Row& r : rows) earliest_onset = std::min(earliest_onset, r.onset);
    double total = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const std::string name = "stf_00000" + std::to_string(i + 1);
        EXPECT_EQ(list[i].function, "DATA/fault/" + name);
        // The solver takes the onset from the file: the time shift is the
        // onset on the files' grid, whose zero is the earliest onset.
        EXPECT_NEAR(list[i].time_shift, r.onset - earliest_onset, 1e-6);
        const std::string text = read_file(dir.file("Exp_Rupture_STF/" + name));
        std::vector<double> values;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) values.push_back(std::stod(line));
        ASSERT_EQ(values.size(), 900u) << name;
        const testing_support::ShapeReference ref = testing_support::shape_reference(r.shape, r.parameters);
        EXPECT_EQ(values.front(), 0.0);
        EXPECT_EQ(values.back(), 1.0);
        for (std::size_t k = 0; k < values.size(); ++k) {
            const Wide t = Wide(k) * Wide(dt) - Wide(r.onset);
            const Wide want = t <= 0 ? 0 : t >= end_of(r) ? 1 : ref.s(t);
            // Brune's record ends where 1 - s < 1e-5, as the SRF's does.
            const double tolerance = r.shape == "brune" && want > 1 - 1e-5L ? 1e-5 : 1e-9;
            ASSERT_NEAR(values[k], double(want), tolerance) << name << " value " << k;
        }
        const double m0 = rigidity * r.area * r.slip;
        total += m0;
        for (std::size_t k = 0; k < released.size() && k < values.size(); ++k) released[k] += m0 * values[k];
    }
    for (std::size_t k = 0; k < moment_rows.size(); ++k)
        // The moment file counts an endless pulse whole from the sample
        // after its record's end, the function from that end: 1e-5 of the
        // Brune subfault's moment apart at that one sample.
        ASSERT_NEAR(released[k], num(moment_rows[k][2]), 1e-6 * total + 1.1e-5 * rigidity * rows[0].area * rows[0].slip)
            << "sample " << k;
    EXPECT_NE(result.out.find(" Function files = 4, 900 values each, named DATA/fault/stf_NNNNNN in the blocks\n"), std::string::npos)
        << result.out;
}

// One pulse for every subfault: one file, the others "reuse", the earliest
// source first so that no time shift is negative.
TEST(CmtSolution, ReuseWritesOneFileAndSaysTheLargestRounding) {
    TempDir dir;
    write_file(dir.file("m.csv"),
               "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n"
               "20.1,40.2,5,30,40,50,1e6,1,0.73\n20.2,40.3,6,30,40,50,1e6,1,0.0\n20.3,40.4,7,30,40,50,1e6,1,1.004\n");
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution-stf", "--stf-reuse", "--tau=0.4", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<CmtSource> list = read_cmt(read_file(dir.file("Exp_Rupture_CMTSOLUTION_STF")), 14);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].function, "DATA/Exp_Rupture_STF/stf_000001");
    EXPECT_NEAR(list[0].lon, 20.2, 1e-9);  // the earliest
    EXPECT_EQ(list[1].function, "reuse");
    EXPECT_EQ(list[2].function, "reuse");
    EXPECT_NEAR(list[0].time_shift, 0.0, 1e-9);
    EXPECT_NEAR(list[1].time_shift, 0.73, 1e-9);
    EXPECT_NEAR(list[2].time_shift, 1.004, 1e-9);
    EXPECT_EQ(testing_support::directory_entries(dir.file("Exp_Rupture_STF")).size(), 1u);
    // 1.004 s is 100.4 steps of 0.01 s: rounded by 0.004 s.
    EXPECT_NE(result.out.find(" Sources that reuse source 1's function = 2, their onsets rounded to a whole step by at most 0.004 s"),
              std::string::npos)
        << result.out;
}

// A --steps under what the functions need is said: the files hold every
// value, and a run of that many steps ends before the sources are over.
TEST(CmtSolution, StepsUnderWhatTheFunctionsNeedAreSaid) {
    TempDir dir;
    write_file(dir.file("m.csv"),
               "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n20.1,40.2,5,30,40,50,1e6,1,0.5\n");
    // A boxcar of 1 s on a grid of 0.1 s that starts at its onset: 1 at
    // value 10.
    const Outcome result =
        rupture(dir.path(), {"--export=cmtsolution-stf", "--shape=boxcar", "--duration=1", "--dt=0.1", "--steps=8", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" --steps=8 is under the 11 values the functions need to reach 1: the files hold them all, and a "
                              "run of 8 steps ends before every source has released its moment\n"),
              std::string::npos)
        << result.out;
    const std::string text = read_file(dir.file("Exp_Rupture_STF/stf_000001"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
}

// The solver's Gaussians beside the model: a single Brune pulse, whose
// Gaussian has sigma = sqrt(2) tau at 2 tau, against its closed forms.
TEST(CmtSolution, TheGaussiansMomentRateAndTheBandWhereTheirSpectrumKeeps) {
    TempDir dir;
    write_file(dir.file("m.csv"), "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n20.1,40.2,5,30,40,50,1e6,1,0.5\n");
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "--tau=0.5", "--report", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Wide m0 = 3e10L * 1e6L, tau = 0.5L, sigma = std::sqrt(2.0L) * tau, centre = 0.5L + 2 * tau;
    const auto rate = testing_support::records(read_file(dir.file("Exp_Rupture_CMTSOLUTION_MomentRate.csv")));
    ASSERT_GT(rate.size(), 100u);
    for (const auto& row : rate) {
        const Wide t = num(row[0]);
        const Wide z = (t - centre) / sigma;
        const Wide want = std::fabs(z) > 10 ? 0 : m0 / (sigma * std::sqrt(2 * pi)) * std::exp(-z * z / 2);
        ASSERT_NEAR(num(row[2]), double(want), 1e-9 * double(m0)) << row[0];
        const Wide x = (t - 0.5L) / tau;
        if (x > 12) continue;  // the Brune record ends where 1 - s < 1e-5
        ASSERT_NEAR(num(row[1]), double(t <= 0.5L ? 0 : m0 * x / tau * std::exp(-x)), 1e-9 * double(m0)) << row[0];
    }
    // |G| = M0 e^(-(w sigma)^2/2) against |M| = M0 / (1 + (w tau)^2), bin by bin.
    const nlohmann::json report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")))["rupture"];
    const double df = report["spectrum_bin_hz"];
    std::vector<double> bands;
    for (const Wide tolerance : {0.01L, 0.10L}) {
        double band = -1;
        for (int k = 0;; ++k) {
            const Wide w = 2 * pi * df * k;
            const Wide g = std::exp(-w * w * sigma * sigma / 2), m = 1 / (1 + w * w * tau * tau);
            if (std::fabs(g - m) > tolerance * m) break;
            band = df * k;
        }
        bands.push_back(band);
    }
    EXPECT_DOUBLE_EQ(double(report["cmtsolution"]["gaussians_within_1_percent_hz"]), bands[0]);
    EXPECT_DOUBLE_EQ(double(report["cmtsolution"]["gaussians_within_10_percent_hz"]), bands[1]);
    EXPECT_GT(bands[0], 0.0);
    const auto spectrum = testing_support::records(read_file(dir.file("Exp_Rupture_CMTSOLUTION_MomentRate_Amp.csv")));
    ASSERT_GT(spectrum.size(), 20u);
    for (const auto& row : spectrum) {
        const Wide w = 2 * pi * num(row[0]);
        EXPECT_NEAR(num(row[1]), double(m0 / (1 + w * w * tau * tau)), 1e-8 * double(m0)) << row[0];
        EXPECT_NEAR(num(row[2]), double(m0 * std::exp(-w * w * sigma * sigma / 2)), 1e-8 * double(m0)) << row[0];
    }
}

TEST(CmtSolution, HalfDurationsTheSolverWillWidenAreSaidOnce) {
    TempDir dir;
    // Boxcars of 0.04 s: half duration 2.3023 x 0.04/sqrt(12) = 0.0266 s,
    // under 5 x 0.01 s; the second row's is 0.4 s.
    write_file(dir.file("m.csv"),
               "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,shape,duration_s\n"
               "20.1,40.2,5,30,40,50,1e6,1,0,boxcar,0.6\n20.2,40.3,6,30,40,50,1e6,1,0,boxcar,0.04\n20.3,40.4,7,30,40,50,1e6,1,1,boxcar,0.04\n");
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" Half durations under 5 DT = 0.05 s: 2 sources, the first at line 3, the least 0.0265847 s; "
                              "SPECFEM3D raises them to 5 DT"),
              std::string::npos)
        << result.out;
    const std::vector<CmtSource> list = read_cmt(read_file(dir.file("Exp_Rupture_CMTSOLUTION")), 13);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NEAR(list[1].half_duration, 2.3023 * 0.04 / std::sqrt(12.0), 1e-6);  // written as the pulse's
    // The comparison widens it, as the solver does: its peak is M0 / (sigma sqrt(2 pi)) with sigma = 0.05 / 2.3023.
    double peak = 0;
    for (const auto& row : testing_support::records(read_file(dir.file("Exp_Rupture_CMTSOLUTION_MomentRate.csv"))))
        if (num(row[0]) > 0.5) peak = std::max(peak, num(row[2]));
    EXPECT_NEAR(peak, 3e16 / (0.05 / 2.3023 * std::sqrt(2 * std::numbers::pi)), 0.01 * peak);
}

// Every shape's centroid and deviation, closed form or quadrature of its
// slip, against the moments of the reference pulses.
TEST(CmtSolution, EveryShapesSpreadIsItsPulsesFirstTwoMoments) {
    struct Case {
        std::string shape;
        std::map<std::string, std::string> options;
        std::map<std::string, Wide> parameters;
        Wide end;
    };
    const std::vector<Case> cases = {
        {"brune", {{"tau", "0.37"}}, {{"tau", 0.37L}}, 60 * 0.37L},
        {"brune", {{"tau", "1e-5"}}, {{"tau", 1e-5L}}, 60e-5L},
        {"smoothed-brune", {{"tau", "0.6"}}, {{"tau", 0.6L}}, 60 * 0.6L},
        {"boxcar", {{"duration", "2.2"}}, {{"duration", 2.2L}}, 2.2L},
        {"triangle", {{"duration", "1.4"}, {"peak-ratio", "0.2"}}, {{"duration", 1.4L}, {"peak-ratio", 0.2L}}, 1.4L},
        {"half-sine", {{"duration", "0.9"}}, {{"duration", 0.9L}}, 0.9L},
        {"hann", {{"duration", "3.1"}}, {{"duration", 3.1L}}, 3.1L},
        {"liu", {{"tau", "1.7"}}, {{"tau", 1.7L}}, 1.7L},
        {"gaussian", {{"sigma", "0.3"}, {"delay", "1.5"}}, {{"sigma", 0.3L}, {"delay", 1.5L}}, 1.5L + 40 * 0.3L},
        {"asymmetric-cosine", {{"rise", "0.8"}, {"fall", "2.4"}}, {{"rise", 0.8L}, {"fall", 2.4L}}, 3.2L},
        {"yoffe", {{"rise", "1.2"}, {"smoothing", "0.15"}}, {{"rise", 1.2L}, {"smoothing", 0.15L}}, 1.5L},
    };
    for (const Case& c : cases) {
        const testing_support::ShapeReference ref = testing_support::shape_reference(c.shape, c.parameters);
        const int pieces = c.shape == "yoffe" ? 48 : 400;
        // The Gaussian cut at 0 has an area just under 1: its moments are
        // those of v over its own area.
        const Wide area = ref.s(c.end);
        const Wide first = testing_support::quadrature([&](Wide t) { return 1 - ref.s(t) / area; }, 0, c.end, pieces);
        const Wide second = testing_support::quadrature([&](Wide t) { return 2 * t * (1 - ref.s(t) / area); }, 0, c.end, pieces);
        const Wide deviation = std::sqrt(second - first * first);
        const exp_slipv::TimeSpread got = testing_support::program_source(c.shape, c.options)->spread();
        EXPECT_NEAR(got.centroid, double(first), 1e-9 * double(first)) << c.shape;
        EXPECT_NEAR(got.deviation, double(deviation), 1e-9 * double(deviation)) << c.shape;
    }
    // A recorded pulse: the straight lines through its samples, whose
    // moments are sums over the lines' pieces worked out here exactly.
    const std::vector<double> samples = {0.0, 2.0, 5.0, 3.0, 1.0, 0.5};
    const double dt = 0.25;
    const exp_slipv::RecordedPulse recorded(samples, dt, 1.0);
    std::vector<double> nodes = samples;
    nodes.push_back(0.0);  // down to 0 one step after the last
    Wide area = 0, first = 0, second = 0;
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
        // v = a + b u on [t0, t0 + dt]; integrals of v, t v, t^2 v.
        const Wide t0 = Wide(k) * dt, a = nodes[k], b = (nodes[k + 1] - nodes[k]) / dt;
        const auto integral = [&](int n) {
            // int_0^dt (t0 + u)^n (a + b u) du, expanded.
            Wide sum = 0;
            for (int j = 0; j <= n; ++j) {
                const Wide binomial = n == 2 && j == 1 ? 2 : 1;
                const Wide power = std::pow(t0, n - j);
                sum += binomial * power * (a * std::pow(Wide(dt), j + 1) / (j + 1) + b * std::pow(Wide(dt), j + 2) / (j + 2));
            }
            return sum;
        };
        area += integral(0), first += integral(1), second += integral(2);
    }
    const Wide centroid = first / area, deviation = std::sqrt(second / area - centroid * centroid);
    EXPECT_NEAR(recorded.spread().centroid, double(centroid), 1e-12);
    EXPECT_NEAR(recorded.spread().deviation, double(deviation), 1e-12);
}

// --- the function folder, replaced with the run's files or not at all -----

// The ordinals, counting every write of the run from 1, of the first write
// to a function file and of the last write to a temporary ".part" file, in
// a traced run in a copy of dir's model.
struct WriteOrdinals {
    int first_function = 0, last_part = 0;
};

WriteOrdinals write_ordinals(const TempDir& model_dir, const std::vector<std::string>& args) {
    TempDir dir;
    write_file(dir.file("m.csv"), read_file(model_dir.file("m.csv")));
    testing_support::ChildOptions options;
    options.argv = {testing_support::strace_path(), "-f", "-qq", "-o", dir.file("trace"), "-e", "trace=openat,write",
                    testing_support::program_path(), "rupture"};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.cwd = dir.path();
    options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    EXPECT_EQ(testing_support::run_to_end(options, timeout_ms).status, 0);
    WriteOrdinals found;
    std::map<std::string, std::string> fd_file;  // descriptor -> path
    std::istringstream trace(read_file(dir.file("trace")));
    int count = 0;
    for (std::string line; std::getline(trace, line);) {
        const std::size_t open = line.find("openat("), result = line.rfind(" = ");
        if (open != std::string::npos && result != std::string::npos) {
            const std::size_t q1 = line.find('"', open), q2 = line.find('"', q1 + 1);
            fd_file[line.substr(result + 3, line.find_first_not_of("0123456789", result + 3) - result - 3)] = line.substr(q1 + 1, q2 - q1 - 1);
            continue;
        }
        const std::size_t write = line.find("write(");
        if (write == std::string::npos) continue;
        ++count;
        const std::string fd = line.substr(write + 6, line.find(',', write) - write - 6);
        const std::string& path = fd_file[fd];
        if (path.find("Exp_Rupture_STF.") != std::string::npos && found.first_function == 0) found.first_function = count;
        if (path.find(".part") != std::string::npos) found.last_part = count;
    }
    return found;
}

TEST(CmtSolution, TheFunctionFolderIsReplacedWholeOrLeftAsItWas) {
    TempDir dir;
    write_file(dir.file("m.csv"), table());
    ASSERT_EQ(::mkdir(dir.file("Exp_Rupture_STF").c_str(), 0755), 0);
    write_file(dir.file("Exp_Rupture_STF/earlier"), "an earlier run's function");
    write_file(dir.file("Exp_Rupture_CMTSOLUTION_STF"), "an earlier list");

    // A full disk while the functions are written, or late in the run, and
    // a folder or file that cannot be put on the disk: the earlier folder
    // and list as they were, no temporary folder or file beside them.
    if (!testing_support::strace_path().empty()) {
        // Which write goes to the first function file, found by a traced
        // run on one thread (the sanitizers' runtime writes when a thread
        // starts: the counts agree between runs only up to the first file
        // settled on a thread of its own); a full disk there and at the
        // fourth file's write.
        const std::vector<std::string> args = {"--export=cmtsolution-stf", "--threads=1", "m.csv"};
        const auto writes = write_ordinals(dir, args);
        ASSERT_GT(writes.first_function, 0);
        ASSERT_GT(writes.last_part, writes.first_function + 3);
        for (const std::string& injection : {"write:error=ENOSPC:when=" + std::to_string(writes.first_function),
                                            "write:error=ENOSPC:when=" + std::to_string(writes.first_function + 1),
                                            "write:error=ENOSPC:when=" + std::to_string(writes.first_function + 3),
                                            std::string("fsync:error=EIO:when=2"), std::string("syncfs:error=EIO:when=1")}) {
            const Outcome failed = testing_support::run_mode_injecting("rupture", dir.path(), injection, args);
            EXPECT_EQ(failed.status, 2) << injection << "\n" << failed.err;
            // The runtime's fatal report, naming the file or folder.
            EXPECT_NE(failed.err.find(" named Exp_"), std::string::npos) << injection << "\n" << failed.err;
            EXPECT_EQ(read_file(dir.file("Exp_Rupture_STF/earlier")), "an earlier run's function") << injection;
            EXPECT_EQ(testing_support::directory_entries(dir.file("Exp_Rupture_STF")).size(), 1u) << injection;
            EXPECT_EQ(read_file(dir.file("Exp_Rupture_CMTSOLUTION_STF")), "an earlier list") << injection;
            EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 3u) << injection << ": something was left behind";
        }
    }

    // A run that ends well: the new folder alone, the earlier file gone.
    const Outcome good = rupture(dir.path(), {"--export=cmtsolution-stf", "m.csv"});
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("Exp_Rupture_STF/earlier")));
    EXPECT_EQ(testing_support::directory_entries(dir.file("Exp_Rupture_STF")).size(), 4u);
    for (const std::string& entry : testing_support::directory_entries(dir.path()))
        EXPECT_EQ(entry.find("Exp_Rupture_STF."), std::string::npos) << entry;

    // A link in the folder's place: the link replaced, the folder it
    // pointed to and its files left alone.
    TempDir linked;
    ASSERT_EQ(::mkdir(linked.file("elsewhere").c_str(), 0755), 0);
    write_file(linked.file("elsewhere/keep"), "the user's own file");
    write_file(linked.file("m.csv"), table());
    ASSERT_EQ(::symlink("elsewhere", linked.file("Exp_Rupture_STF").c_str()), 0);
    const Outcome over_link = rupture(linked.path(), {"--export=cmtsolution-stf", "m.csv"});
    ASSERT_EQ(over_link.status, 0) << over_link.err;
    EXPECT_EQ(read_file(linked.file("elsewhere/keep")), "the user's own file");
    EXPECT_EQ(testing_support::directory_entries(linked.file("Exp_Rupture_STF")).size(), 4u);

    // A file in the folder's way: one line before anything is claimed.
    TempDir other;
    write_file(other.file("m.csv"), table());
    write_file(other.file("Exp_Rupture_STF"), "not a folder");
    const Outcome blocked = rupture(other.path(), {"--export=cmtsolution-stf", "m.csv"});
    EXPECT_EQ(blocked.status, 2);
    EXPECT_EQ(blocked.err, "exp-slipv: cannot write Exp_Rupture_STF in .: a file of that name is in the way of the folder\n");
    EXPECT_EQ(blocked.out, "");
    EXPECT_EQ(testing_support::directory_entries(other.path()).size(), 2u);
}

// An interrupt while the functions are written: status 1, the earlier
// folder as it was, no temporary folder left.
TEST(CmtSolution, AnInterruptWhileTheFunctionsAreWrittenLeavesNoTrace) {
    TempDir dir;
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,shape,duration_s\n";
    for (int i = 0; i < 4000; ++i)
        csv += "20." + std::to_string(1000 + i) + ",40.2,5,30,40,50,1e6,1,0." + std::to_string(1000 + i) + ",boxcar," +
               std::to_string(1 + i % 7) + "\n";
    write_file(dir.file("m.csv"), csv);
    ASSERT_EQ(::mkdir(dir.file("Exp_Rupture_STF").c_str(), 0755), 0);
    write_file(dir.file("Exp_Rupture_STF/earlier"), "an earlier run's function");
    testing_support::ChildOptions options;
    options.argv = {testing_support::program_path(), "rupture", "--export=cmtsolution-stf", "--dt=0.001", "--threads=1", "m.csv"};
    options.cwd = dir.path();
    testing_support::Child child(options);
    // Until the temporary folder holds a few files.
    bool writing = false;
    for (int i = 0; i < 6000 && !writing; ++i) {
        for (const std::string& entry : testing_support::directory_entries(dir.path()))
            if (entry.rfind("Exp_Rupture_STF.", 0) == 0 && testing_support::directory_entries(dir.file(entry)).size() > 3) writing = true;
        if (!writing) ::usleep(10000);
    }
    ASSERT_TRUE(writing) << "the function files never appeared";
    child.send(SIGINT);
    ASSERT_TRUE(child.wait(timeout_ms));
    EXPECT_EQ(child.exit_code(), 1);
    EXPECT_EQ(child.err(), "Interrupt\n");
    EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 2u) << "something was left behind";
    EXPECT_EQ(testing_support::directory_entries(dir.file("Exp_Rupture_STF")).size(), 1u);
}

// Slip along and across the rake with different time functions: two
// sources at the point, rake and rake + 90, each with its own moment and
// centroid.
TEST(CmtSolution, SlipInTwoDirectionsIsTwoSources) {
    TempDir dir;
    // mu = 2.7 g/cm^3 x (3.3 km/s)^2 = 2.9403e10 Pa, A = 1e6 m^2; u1: 1 m
    // as a triangle over 0.4 s, u2: 0.5 m as a boxcar-like trapezoid.
    write_file(dir.file("m.srf"),
               "2.0\nPOINTS 1\n-117.5 34.2 8.0 30 60 1.0e10 0.5 0.1 3.3e5 2.7\n"
               "45 100 5 50 5 0 0\n0 250 500 250 0\n0 125 125 125 0\n");
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "--report", "m.srf"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<CmtSource> list = read_cmt(read_file(dir.file("Exp_Rupture_CMTSOLUTION")), 13);
    ASSERT_EQ(list.size(), 2u);
    const double mu = 2700.0 * 3300.0 * 3300.0;
    // The rupture's M0 is the slip vector's, sqrt(1 + 0.25) mu A; the
    // sources' scalar moments add to 1.5 mu A, which the report gives too.
    // The PDE line's magnitudes are the rupture's Mw.
    const nlohmann::json report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")))["rupture"];
    EXPECT_NEAR(double(report["moment_Nm"]), std::sqrt(1.25) * mu * 1e6, 1e-9 * mu * 1e6);
    EXPECT_NEAR(double(report["cmtsolution"]["sources_scalar_moment_sum_Nm"]), 1.5 * mu * 1e6, 1e-9 * mu * 1e6);
    const double mw = 2.0 / 3.0 * (std::log10(std::sqrt(1.25) * mu * 1e6) - 9.1);
    EXPECT_NEAR(std::stod(list[0].pde[10]), mw, 0.05) << "mb, to its one decimal";
    EXPECT_NEAR(std::stod(list[0].pde[11]), mw, 0.05) << "Ms, to its one decimal";
    expect_tensor_near(list[0].m, aki_richards(30, 60, 45, mu * 1e6 * 1.0 * dyne_cm_per_nm), 1e-7, "along");
    expect_tensor_near(list[1].m, aki_richards(30, 60, 135, mu * 1e6 * 0.5 * dyne_cm_per_nm), 1e-7, "across");
    // Both lines' centroids are 0.2 s after the onset: the samples are symmetric.
    EXPECT_NEAR(list[0].time_shift, 0.7, 1e-6);
    EXPECT_NEAR(list[1].time_shift, 0.7, 1e-6);
    // The triangle of half-width 0.2 s: sigma^2 = 0.2^2/6.  The trapezoid is
    // three equal hats of half-width 0.1 s at 0.1, 0.2 and 0.3 s: each
    // 0.1^2/6 about its own centre, two of them 0.1 s off the mean.
    EXPECT_NEAR(list[0].half_duration, 2.3023 * std::sqrt(0.04 / 6), 1e-6);
    EXPECT_NEAR(list[1].half_duration, 2.3023 * std::sqrt((0.01 / 6 * 3 + 2 * 0.01) / 3), 1e-6);
    EXPECT_NE(result.out.find(" CMTSOLUTION sources = 2, 1 subfault whose slip along and across the rake differ in time written as more than one: "
                              "their scalar moments sum to 4.41045e+16 N m, the M0 the solver prints; their tensors summed at each place are M0 above"),
              std::string::npos)
        << result.out;
}

// --- published models -----------------------------------------------------

TEST(CmtSolution, IllapelAsTheSolverReadsIt) {
    const std::string model = shared_dir() + "/real-models/us20003k7a.fsp";
    if (!std::filesystem::exists(model)) GTEST_SKIP() << "no " << model;
    TempDir dir;
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "--report", model});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string text = read_file(dir.file("Exp_Rupture_CMTSOLUTION"));
    const std::vector<CmtSource> list = read_cmt(text, 13);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13 * 207);
    const auto subfaults = testing_support::records(read_file(dir.file("Exp_Subfaults.csv")));
    ASSERT_EQ(list.size(), subfaults.size());
    const nlohmann::json report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")))["rupture"];
    double sum = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // lon_deg, lat_deg, depth_km, strike, dip, rake at columns 3..8, moment_Nm at 14.
        const auto& s = subfaults[i];
        const double m0 = num(s[14]) * dyne_cm_per_nm;
        expect_tensor_near(list[i].m, aki_richards(num(s[6]), num(s[7]),
                                                   num(s[8]), m0),
                           1e-7, "source " + std::to_string(i + 1));
        EXPECT_NEAR(list[i].lat, num(s[4]), 1e-6);
        sum += list[i].m.moment();
        EXPECT_EQ(list[i].pde[12], "us20003k7a");
    }
    EXPECT_NEAR(sum / dyne_cm_per_nm, double(report["moment_Nm"]), 1e-6 * double(report["moment_Nm"]));
    EXPECT_EQ(std::vector<std::string>(list[0].pde.begin(), list[0].pde.begin() + 7),
              (std::vector<std::string>{"PDE", "2015", "09", "16", "22", "54", "32.00"}));
}

// A SRCMOD model gives a date without a time of day.
TEST(CmtSolution, ADateWithoutATimeIsTakenAtMidnight) {
    const std::string model = shared_dir() + "/real-models/s1999OAXACAhern.fsp";
    if (!std::filesystem::exists(model)) GTEST_SKIP() << "no " << model;
    TempDir dir;
    const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "--shape=hann", "--duration=2", model});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<CmtSource> list = read_cmt(read_file(dir.file("Exp_Rupture_CMTSOLUTION")), 13);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(std::vector<std::string>(list[0].pde.begin() + 1, list[0].pde.begin() + 7),
              (std::vector<std::string>{"1999", "09", "30", "00", "00", "00.00"}));
    EXPECT_EQ(list[0].pde[12], "s1999OAXACAhern");
    EXPECT_NE(result.out.find("a date without a time of day: 00:00:00"), std::string::npos);
}

// Every corpus model that converts: a list the solver reads, of as many
// blocks as the report says, each a double couple; their moments summing to
// the model's where no subfault is split in two.
TEST(CmtSolution, EveryConvertingCorpusModelIsAListTheSolverReads) {
    const std::string corpus = shared_dir() + "/fsp-corpus";
    if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no " << corpus;
    std::size_t converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        if (entry.path().extension() != ".fsp") continue;
        TempDir dir;
        const Outcome result = rupture(dir.path(), {"--export=cmtsolution", "--report", entry.path().string()});
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(result.status == 0 || result.status == 65) << name << "\n" << result.err;
        if (result.status != 0) continue;
        ++converted;
        const nlohmann::json report = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json")))["rupture"];
        const std::string text = read_file(dir.file("Exp_Rupture_CMTSOLUTION"));
        const std::size_t sources = report["cmtsolution"]["sources"];
        ASSERT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), 13 * sources) << name;
        const std::vector<CmtSource> list = read_cmt(text, 13);
        double sum = 0;
        for (const CmtSource& s : list) {
            const double m0 = s.m.moment();
            sum += m0;
            ASSERT_NEAR(s.m.rr + s.m.tt + s.m.pp, 0.0, 1e-7 * m0) << name;
            // A double couple's determinant is 0: its middle eigenvalue.
            const double det = s.m.rr * (s.m.tt * s.m.pp - s.m.tp * s.m.tp) - s.m.rt * (s.m.rt * s.m.pp - s.m.tp * s.m.rp) +
                               s.m.rp * (s.m.rt * s.m.tp - s.m.tt * s.m.rp);
            ASSERT_NEAR(det / (m0 * m0 * m0), 0.0, 1e-6) << name;
            ASSERT_GT(s.half_duration, 0.0) << name;
        }
        if (report["cmtsolution"]["subfaults_as_several_sources"] == 0) {
            EXPECT_NEAR(sum / dyne_cm_per_nm, double(report["moment_Nm"]), 1e-6 * double(report["moment_Nm"])) << name;
        }
    }
    EXPECT_GE(converted, 100u);
}

}  // namespace

// The Gaussians' spectrum stepped from bin to bin against the sum of the
// terms worked out at each bin afresh, with sources whose phases interfere,
// one that falls below every double within the bins and one whose terms
// vanish from the first.
TEST(CmtSolution, TheGaussiansSpectrumAtTheBinsIsTheirSumAtEachFrequency) {
    const std::vector<exp_slipv::GaussianSource> gaussians = {
        {2.0e18, 3.25, 0.0, 0.4}, {1.5e18, 7.9, 0.0, 1.1}, {0.7e18, 0.013, 0.0, 0.05}, {3.0e18, 12.5, 0.0, 40.0}, {1e18, 5.7, 0.0, 1e-4}};
    const double df = 0.0123;
    const auto expect_sums = [&](const std::vector<std::size_t>& bins, const std::vector<double>& got, Wide tolerance) {
        ASSERT_EQ(got.size(), bins.size());
        for (std::size_t j = 0; j < bins.size(); ++j) {
            const Wide w = 2 * pi * df * static_cast<Wide>(bins[j]);
            Wide re = 0, im = 0, scale = 0;
            for (const auto& g : gaussians) {
                const Wide a = g.moment_nm * std::exp(-w * w * Wide(g.deviation_s) * g.deviation_s / 2);
                re += a * std::cos(w * g.time_shift_s);
                im -= a * std::sin(w * g.time_shift_s);
                scale += a;
            }
            EXPECT_NEAR(got[j], double(std::hypot(re, im)), double(tolerance * scale) + 1e-300) << bins[j];
        }
    };
    for (const int threads : {1, 2}) {
        for (const std::size_t first : {std::size_t{0}, std::size_t{57}, std::size_t{400}}) {
            std::vector<std::size_t> bins;
            for (std::size_t k = first; k < first + 64; ++k) bins.push_back(k);
            expect_sums(bins, exp_slipv::gaussian_bin_amplitudes(gaussians, first, bins.size(), df, threads), 1e-12L);
        }
        // Gaps of every width up to 2^16 bins, each spanned by a power.
        std::vector<std::size_t> bins = {3};
        for (std::size_t gap = 1; gap <= 65536; gap = gap * 3 / 2 + 1) bins.push_back(bins.back() + gap);
        expect_sums(bins, exp_slipv::gaussian_amplitudes_at_bins(gaussians, bins, df, threads), 1e-11L);
    }
}

// Thousands of sources, in more chunks than one and with Gaussians that
// straddle the share of each thread: every file the same to the byte for
// any thread count.
TEST(CmtSolution, EveryThreadCountWritesTheSameBytes) {
    std::ostringstream model;
    model << "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n";
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 80; ++i)
            model << 20 + i * 0.01 << ',' << 40 + j * 0.01 << ',' << 2 + j * 0.5 << ",30,60," << 80 + (i + j) % 20 << ",1e6,"
                  << 0.5 + 0.01 * ((i * 7 + j * 3) % 50) << ',' << std::hypot(i - 40, j - 15) * 0.11 << '\n';
    std::map<std::string, std::string> first;
    for (const char* threads : {"--threads=1", "--threads=2", "--threads=3"}) {
        TempDir dir;
        write_file(dir.file("m.csv"), model.str());
        const Outcome result = rupture(dir.path(), {threads, "--export=cmtsolution", "--tau=0.4", "--dt=0.02", "--report", "m.csv"});
        ASSERT_EQ(result.status, 0) << result.err;
        for (const char* name : {"Exp_Rupture_CMTSOLUTION", "Exp_Rupture_CMTSOLUTION_MomentRate.csv",
                                 "Exp_Rupture_CMTSOLUTION_MomentRate_Amp.csv", "Exp_Rupture_Report.json"}) {
            const std::string bytes = read_file(dir.file(name));
            ASSERT_FALSE(bytes.empty()) << name;
            if (first.count(name) == 0) first[name] = bytes;
            EXPECT_TRUE(bytes == first[name]) << name << " differs with " << threads;
        }
    }
}
