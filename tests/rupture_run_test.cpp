// The rupture mode end to end, as a user runs it: a subfault table in a
// temporary directory, the program run on it, and what it wrote read back by
// each solver's reader rules, with values worked out here from the pulses'
// definitions, never from the program's routines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child.hpp"
#include "support/csv_records.hpp"
#include "support/sha256.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_support::Child;
using testing_support::ChildOptions;
using testing_support::has_temporary_file;
using testing_support::Outcome;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;
using L = long double;
constexpr L pi = std::numbers::pi_v<L>;
constexpr int timeout_ms = 120000;

Outcome rupture(const std::string& dir, std::vector<std::string> args, ChildOptions options = {}) {
    return testing_support::run_mode("rupture", dir, std::move(args), std::move(options), timeout_ms);
}

// A field as a strict reader takes it: strtod over all of it.
double value(const std::string& field) {
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    EXPECT_TRUE(!field.empty() && *end == '\0') << "not a number: '" << field << "'";
    return v;
}

// --- an SRF read back by the rules of its readers ------------------------

std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

struct SrfPoint {
    std::vector<std::string> head, slip;  // the two point lines' fields
    std::vector<double> samples;
};

struct Srf {
    std::string version;
    std::vector<std::string> comments;
    std::vector<std::vector<std::string>> plane;  // two lines per segment
    std::vector<std::vector<SrfPoint>> blocks;
};

// A strict reader: every line one blank between fields, no blank at either
// end, under 1024 characters, ending in "\n"; integers without a leading 0;
// each component's samples on lines of their own.
Srf read_srf(const std::string& text) {
    Srf srf;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "the file does not end with a line end";
        if (end == std::string::npos) break;
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        EXPECT_LT(l.size(), 1024u) << "line " << i + 1;
        EXPECT_FALSE(l.empty() || l.front() == ' ' || l.back() == ' ' || l.back() == '\t' || l.find("  ") != std::string::npos ||
                     l.find('\r') != std::string::npos)
            << "line " << i + 1 << ": '" << l << "'";
    }
    std::size_t i = 0;
    srf.version = lines.at(i++);
    while (i < lines.size() && lines[i].rfind("#", 0) == 0) srf.comments.push_back(lines[i++]);
    if (lines.at(i).rfind("PLANE", 0) == 0) {
        const int nseg = std::stoi(tokens(lines[i++]).at(1));
        for (int s = 0; s < 2 * nseg; ++s) srf.plane.push_back(tokens(lines.at(i++)));
    }
    const auto integer = [](const std::string& t) {
        EXPECT_TRUE(t == "0" || (t.front() != '0' && t.find_first_not_of("0123456789") == std::string::npos)) << t;
        return std::stol(t);
    };
    while (i < lines.size()) {
        const std::vector<std::string> points = tokens(lines[i++]);
        EXPECT_EQ(points.at(0), "POINTS");
        std::vector<SrfPoint> block(static_cast<std::size_t>(integer(points.at(1))));
        for (SrfPoint& p : block) {
            p.head = tokens(lines.at(i++));
            p.slip = tokens(lines.at(i++));
            const long nt1 = integer(p.slip.at(2));
            EXPECT_EQ(integer(p.slip.at(4)), 0);
            EXPECT_EQ(integer(p.slip.at(6)), 0);
            while (static_cast<long>(p.samples.size()) < nt1) {
                const std::vector<std::string> values = tokens(lines.at(i++));
                EXPECT_LE(values.size(), 6u);
                for (const std::string& v : values) p.samples.push_back(value(v));
            }
        }
        srf.blocks.push_back(block);
    }
    return srf;
}

std::vector<SrfPoint> all_points(const Srf& srf) {
    std::vector<SrfPoint> all;
    for (const auto& b : srf.blocks) all.insert(all.end(), b.begin(), b.end());
    return all;
}

// --- the model ------------------------------------------------------------

// A vertical east-west fault at the equator: segment 1 a grid of 2 by 2
// subfaults of 1 km^2 (centres 0.5 and 1.5 km along strike, 1.5 and 2.5 km
// deep), segment 2 one subfault; Brune pulses of tau 0.1 s from the command
// line, one boxcar of 0.055 s from the table; one subfault without slip.
constexpr L km_per_degree = pi * 6371 / 180;
struct Row {
    L x_km, depth_km, slip_m, onset_s;
    int segment;
    std::string shape, duration;
};
const std::vector<Row> rows = {
    {0.5L, 1.5L, 1.0L, 0.0L, 1, "", ""},     {1.5L, 1.5L, 2.0L, 0.2875L, 1, "", ""},
    {0.5L, 2.5L, 0.0L, 0.3L, 1, "", ""},     {1.5L, 2.5L, 0.5L, 0.413L, 1, "boxcar", "0.055"},
    {5.0L, 2.0L, 1.5L, 1.3333L, 2, "", ""},
};
constexpr L tau = 0.1L, dt = 0.01L, boxcar_t = 0.055L, mu = 3e10L, area = 1e6L;

std::string lon_text(L x_km) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(x_km / km_per_degree));
    return text;
}

std::string model_csv() {
    std::string csv = "# the test fault\nlon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,segment,shape,duration_s\n";
    for (const Row& r : rows) {
        std::ostringstream line;
        line << lon_text(r.x_km) << ",0," << static_cast<double>(r.depth_km) << ",90,90,180,1e6," << static_cast<double>(r.slip_m)
             << "," << static_cast<double>(r.onset_s) << "," << r.segment << "," << r.shape << "," << r.duration << "\n";
        csv += line.str();
    }
    return csv;
}

L brune_v(L t) { return t <= 0 ? 0 : t / (tau * tau) * std::exp(-t / tau); }
L boxcar_v(L t) { return t < 0 || t > boxcar_t ? 0 : (t == 0 || t == boxcar_t) ? 1 / (2 * boxcar_t) : 1 / boxcar_t; }
L v_of(const Row& r, L t) { return r.shape == "boxcar" ? boxcar_v(t) : brune_v(t); }

// Brune: the first k with (1 + x) e^(-x) < 1e-5, x = k dt/tau; boxcar: the
// first sample at or after its end.
long last_sample(const Row& r) {
    if (r.shape == "boxcar") return static_cast<long>(std::ceil(boxcar_t / dt - 1e-9L));
    long k = 0;
    while ((1 + k * dt / tau) * std::exp(-k * dt / tau) >= 1e-5L) ++k;
    return k;
}

// The samples an SRF point of the row holds, cm/s.
std::vector<L> expected_samples(const Row& r) {
    const long last = last_sample(r);
    L sum = 0;
    for (long k = 0; k < last; ++k) sum += v_of(r, k * dt);
    std::vector<L> out;
    for (long k = 0; k < last; ++k) out.push_back(100 * r.slip_m * v_of(r, k * dt) / (dt * sum));
    out.push_back(0);
    return out;
}

TEST(Rupture, EachSrfAsItsReaderReadsIt) {
    TempDir dir;
    write_file(dir.file("m.csv"), model_csv());
    const Outcome result = rupture(dir.path(), {"--tau=0.1", "--export=srf,srf-sw4,srf-seissol,srf-instaseis", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");

    // Exchange: 2.0, provenance, a PLANE entry and a POINTS block per segment.
    const Srf exchange = read_srf(read_file(dir.file("Exp_Rupture.srf")));
    EXPECT_EQ(exchange.version, "2.0");
    ASSERT_EQ(exchange.comments.size(), 2u);
    EXPECT_TRUE(exchange.comments[1].find("exp-slipv rupture --tau=0.1") != std::string::npos) << exchange.comments[1];
    ASSERT_EQ(exchange.plane.size(), 4u);
    ASSERT_EQ(exchange.blocks.size(), 2u);
    EXPECT_EQ(exchange.blocks[0].size(), 4u);
    EXPECT_EQ(exchange.blocks[1].size(), 1u);
    // Segment 1: a 2 by 2 grid of 2 km by 2 km, its top 1 km deep, centred
    // 1 km along strike; the hypocentre the first subfault, 0.5 km before
    // the centre and 0.5 km below the top.
    const std::vector<std::string>& p1 = exchange.plane[0];
    EXPECT_NEAR(std::stod(p1[0]), static_cast<double>(1 / km_per_degree), 2e-6);
    EXPECT_NEAR(std::stod(p1[1]), 0.0, 1e-6);
    EXPECT_EQ(p1[2], "2");
    EXPECT_EQ(p1[3], "2");
    EXPECT_NEAR(std::stod(p1[4]), 2.0, 1e-3);
    EXPECT_NEAR(std::stod(p1[5]), 2.0, 1e-3);
    const std::vector<std::string>& q1 = exchange.plane[1];
    EXPECT_EQ(q1[0], "90.00");
    EXPECT_EQ(q1[1], "90.00");
    EXPECT_NEAR(std::stod(q1[2]), 1.0, 1e-5);
    EXPECT_NEAR(std::stod(q1[3]), -0.5, 1e-3);
    EXPECT_NEAR(std::stod(q1[4]), 0.5, 1e-3);
    EXPECT_EQ(exchange.plane[2][2], "1");
    EXPECT_EQ(exchange.plane[2][3], "1");

    // SW4: PLANE on line 2, no comment, one POINTS block with every point.
    const std::string sw4_text = read_file(dir.file("Exp_Rupture_sw4.srf"));
    EXPECT_EQ(sw4_text.find('#'), std::string::npos);
    const Srf sw4 = read_srf(sw4_text);
    EXPECT_EQ(sw4_text.substr(0, 10), "2.0\nPLANE ");
    EXPECT_EQ(sw4.plane.size(), 4u);
    ASSERT_EQ(sw4.blocks.size(), 1u);
    EXPECT_EQ(sw4.blocks[0].size(), 5u);
    // SeisSol: no PLANE at all, 10 fields a point line.
    const std::string seissol_text = read_file(dir.file("Exp_Rupture_seissol.srf"));
    EXPECT_EQ(seissol_text.find("PLANE"), std::string::npos);
    const Srf seissol = read_srf(seissol_text);
    ASSERT_EQ(seissol.blocks.size(), 1u);
    for (const SrfPoint& p : seissol.blocks[0]) EXPECT_EQ(p.head.size(), 10u);
    // Instaseis: 1.0, exactly 8 fields.
    const Srf instaseis = read_srf(read_file(dir.file("Exp_Rupture_instaseis.srf")));
    EXPECT_EQ(instaseis.version, "1.0");
    EXPECT_TRUE(instaseis.plane.empty());
    ASSERT_EQ(instaseis.blocks.size(), 1u);
    for (const SrfPoint& p : instaseis.blocks[0]) EXPECT_EQ(p.head.size(), 8u);

    // Every layout holds the same points, worked out here.
    for (const Srf* srf : {&exchange, &sw4, &seissol, &instaseis}) {
        const std::vector<SrfPoint> points = all_points(*srf);
        ASSERT_EQ(points.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            const SrfPoint& p = points[i];
            EXPECT_EQ(p.head[0], lon_text(r.x_km));
            EXPECT_EQ(p.head[1], "0.000000");
            EXPECT_NEAR(std::stod(p.head[2]), static_cast<double>(r.depth_km), 1e-12);
            EXPECT_EQ(p.head[2].size() - p.head[2].find('.') - 1, 5u) << "depth decimals";
            EXPECT_EQ(p.head[3], "90.00");
            EXPECT_EQ(p.head[5], "1.000000e+10");  // cm^2
            EXPECT_NEAR(std::stod(p.head[6]), static_cast<double>(r.onset_s), 5e-7);
            EXPECT_EQ(p.head[7], "0.01");
            if (p.head.size() == 10) {
                // mu = VS^2 DEN = 3e10 Pa = 3e11 dyne/cm^2.
                EXPECT_NEAR(std::pow(std::stod(p.head[8]), 2) * std::stod(p.head[9]), 3e11, 3e11 * 1e-6);
            }
            EXPECT_EQ(p.slip[0], "180.00");
            const double slip_cm = static_cast<double>(100 * r.slip_m);
            EXPECT_NEAR(std::stod(p.slip[1]), slip_cm, 1e-7 * slip_cm);
            if (r.slip_m == 0) {
                EXPECT_EQ(p.slip[2], "0") << "zero slip is NT1 = 0, no samples";
                continue;
            }
            std::vector<L> want = expected_samples(r);
            // Instaseis takes the samples as the moment rate's shape times
            // their trapezoid sum: its samples have a trapezoid sum of 1.
            const bool unit_area = srf == &instaseis;
            if (unit_area) {
                L sum = 0;
                for (L v : want) sum += v;
                const L area = 0.01L * (sum - (want.front() + want.back()) / 2);
                for (L& v : want) v /= area;
            }
            ASSERT_EQ(p.samples.size(), want.size()) << "point " << i;
            double sum = 0;
            for (std::size_t k = 0; k < want.size(); ++k) {
                EXPECT_NEAR(p.samples[k], static_cast<double>(want[k]), 5.1e-7 * static_cast<double>(want[k]) + 1e-300)
                    << "point " << i << " sample " << k;
                sum += p.samples[k];
            }
            EXPECT_EQ(p.samples.back(), 0.0);
            const double trapezoid = 0.01 * (sum - (p.samples.front() + p.samples.back()) / 2);
            if (unit_area)
                EXPECT_NEAR(trapezoid, 1.0, 1e-6) << "a trapezoid sum of 1";
            else
                EXPECT_NEAR(0.01 * sum, std::stod(p.slip[1]), 1e-6 * slip_cm) << "DT sum = SLIP1";
        }
    }
}

// Instaseis takes M0 = AREA x SLIP1 x 32 GPa and the samples as the moment
// rate's shape: normalize=False multiplies that moment by the samples'
// trapezoid sum, normalize=True divides the samples by it.  Either way the
// file must release the moment of SLIP1 at 32 GPa, which the run states
// beside the model's (here mu = 3e10 Pa).
TEST(Rupture, InstaseisReleasesTheMomentOfSlipAt32GPaEitherWay) {
    TempDir dir;
    write_file(dir.file("m.csv"), model_csv());
    const Outcome result = rupture(dir.path(), {"--tau=0.1", "--export=srf-instaseis", "--report", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Srf srf = read_srf(read_file(dir.file("Exp_Rupture_instaseis.srf")));
    double unnormalised = 0, normalised = 0;
    L model = 0;
    for (const Row& r : rows) model += mu * area * r.slip_m;
    for (const SrfPoint& p : all_points(srf)) {
        const double m0 = std::stod(p.head[5]) * 1e-4 * std::stod(p.slip[1]) * 1e-2 * 3.2e10;  // cm^2, cm
        if (p.samples.empty()) continue;
        double sum = 0;
        for (double v : p.samples) sum += v;
        const double trapezoid = std::stod(p.head[7]) * (sum - (p.samples.front() + p.samples.back()) / 2);
        unnormalised += m0 * trapezoid;
        normalised += m0;
    }
    const double expected = static_cast<double>(model) * 32 / 30;
    EXPECT_NEAR(unnormalised, expected, 1e-6 * expected);
    EXPECT_NEAR(normalised, expected, 1e-6 * expected);
    char line[160];
    std::snprintf(line, sizeof line, " Instaseis takes mu = 32 GPa whatever the medium: the M0 it computes (N m) = %.7g, over the model's = %.7g\n",
                  expected, 32.0 / 30.0);
    EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
    const std::string json = read_file(dir.file("Exp_Rupture_Report.json"));
    EXPECT_NE(json.find("\"reader\": \"Instaseis\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"rigidity_Pa\": 32000000000.0"), std::string::npos) << json;
}

// M'(t) = sum mu A D v(t - t_i) at k dt, the moment released by then from
// the slips' closed forms (a pulse counted whole once its record ends), and
// its spectrum: the closed form against the sum with the pulses' transforms
// written here, the sampled column against a direct DFT of the samples.
TEST(Rupture, TheMomentRateAndItsSpectrum) {
    TempDir dir;
    write_file(dir.file("m.csv"), model_csv());
    const Outcome result = rupture(dir.path(), {"--tau=0.1", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string rate_text = read_file(dir.file("Exp_MomentRate.csv"));
    EXPECT_EQ(rate_text.substr(0, rate_text.find('\n')), "time_s,moment_rate_Nm_per_s,moment_Nm");
    const auto rate_rows = testing_support::records(read_file(dir.file("Exp_MomentRate.csv")));
    L m0 = 0, peak = 0;
    for (const Row& r : rows) m0 += mu * area * r.slip_m;
    std::vector<double> rates;
    for (std::size_t k = 0; k < rate_rows.size(); ++k) {
        const L t = k * dt;
        EXPECT_NEAR(value(rate_rows[k][0]), static_cast<double>(t), 1e-12);
        L want = 0;
        for (const Row& r : rows) want += mu * area * r.slip_m * v_of(r, t - r.onset_s);
        peak = std::max(peak, want);
        const double got = value(rate_rows[k][1]);
        rates.push_back(got);
        // The Brune pulses end where 1 - s < 1e-5, v below 2e-5 of its peak.
        EXPECT_NEAR(got, static_cast<double>(want), 1e-5 * static_cast<double>(m0 / tau)) << "t = " << static_cast<double>(t);
        L moment = 0;
        for (const Row& r : rows) {
            const L x = (t - r.onset_s) / tau;
            const L s = t <= r.onset_s ? 0
                        : r.shape == "boxcar" ? std::min<L>(1, (t - r.onset_s) / boxcar_t)
                        : t - r.onset_s > last_sample(r) * dt ? 1
                                                               : 1 - (1 + x) * std::exp(-x);
            moment += mu * area * r.slip_m * s;
        }
        EXPECT_NEAR(value(rate_rows[k][2]), static_cast<double>(moment), 1e-9 * static_cast<double>(m0)) << "t = " << static_cast<double>(t);
    }
    EXPECT_EQ(rates.back(), 0.0) << "the record ends at rest";
    EXPECT_EQ(value(rate_rows.back()[2]), 1.5e17) << "the whole moment at the end";

    const auto spectrum_rows = testing_support::records(read_file(dir.file("Exp_MomentRate_Amp.csv")));
    // A power of two no shorter than the record (padded for the corner).
    const std::size_t nfast = 2 * (spectrum_rows.size() - 1);
    ASSERT_EQ(nfast & (nfast - 1), 0u);
    ASSERT_GE(nfast, rates.size());
    const L df = 1 / (nfast * dt);
    for (std::size_t j = 0; j < spectrum_rows.size(); ++j) {
        const L f = j * df, omega = 2 * pi * f;
        EXPECT_NEAR(value(spectrum_rows[j][0]), static_cast<double>(f), 1e-9 * static_cast<double>(f) + 1e-15);
        std::complex<L> closed = 0, sampled = 0;
        for (const Row& r : rows) {
            const std::complex<L> p{1, omega * tau};
            const L x = omega * boxcar_t / 2;
            const std::complex<L> v = r.shape == "boxcar" ? std::polar(1.0L, -x) * (x == 0 ? 1 : std::sin(x) / x) : 1.0L / (p * p);
            closed += mu * area * r.slip_m * v * std::polar(1.0L, -omega * r.onset_s);
        }
        for (std::size_t k = 0; k < rates.size(); ++k) sampled += static_cast<L>(rates[k]) * std::polar(1.0L, -2 * pi * j * k / nfast);
        sampled *= dt;
        EXPECT_NEAR(value(spectrum_rows[j][2]), static_cast<double>(std::abs(closed)),
                    1e-9 * static_cast<double>(std::abs(closed)) + 1e-12 * static_cast<double>(m0)) << "bin " << j;
        EXPECT_NEAR(value(spectrum_rows[j][1]), static_cast<double>(std::abs(sampled)),
                    1e-8 * static_cast<double>(m0)) << "bin " << j;
    }

    // The console's figures: M0 = 3e10 x 1e6 x 5 m, Mw = 2/3 (log10 M0 - 9.1).
    EXPECT_NE(result.out.find(" M0 (N m) = 1.5e+17\n"), std::string::npos) << result.out;
    char mw[64];
    std::snprintf(mw, sizeof mw, " Mw = %.7g\n", static_cast<double>(2.0L / 3 * (std::log10(1.5e17L) - 9.1L)));
    EXPECT_NE(result.out.find(mw), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(" Subfaults = 5, with slip = 4, segments = 2\n"), std::string::npos) << result.out;
}

// The report file holds the same figures; the shortest pulse is the boxcar
// (95 % of its slip in 0.95 x 0.055 s), and the largest sampling correction
// a Brune pulse's: |dt sum v(k dt) - 1| over its samples, worked out here.
TEST(Rupture, TheReportNamesTheShortestPulseAndTheLargestCorrection) {
    TempDir dir;
    write_file(dir.file("m.csv"), model_csv());
    const Outcome result = rupture(dir.path(), {"--tau=0.1", "--report", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string json = read_file(dir.file("Exp_Rupture_Report.json"));
    // A key's first number at or after the named section ("" for the whole file).
    const auto number_after = [&](const std::string& key, const std::string& section = "") {
        const std::size_t from = section.empty() ? 0 : json.find("\"" + section + "\"");
        EXPECT_NE(from, std::string::npos) << section;
        const std::size_t at = json.find("\"" + key + "\": ", from);
        EXPECT_NE(at, std::string::npos) << key;
        return std::stod(json.substr(at + key.size() + 4));
    };
    EXPECT_DOUBLE_EQ(number_after("moment_Nm"), 1.5e17);
    EXPECT_EQ(number_after("subfaults_with_slip"), 4);
    EXPECT_NEAR(number_after("rise_time_95_s"), 0.95 * 0.055, 1e-12);
    EXPECT_EQ(number_after("line", "shortest_pulse"), 6);  // the boxcar's row
    L sum = 0;
    for (long k = 0; k < last_sample(rows[0]); ++k) sum += brune_v(k * dt);
    EXPECT_NEAR(number_after("value", "largest_sampling_correction"), static_cast<double>(std::fabs(dt * sum - 1)), 1e-12);
    EXPECT_NE(result.out.find(" Shortest pulse, 95 % of its slip in (s) = 0.05225 = 5.225 samples, at m.csv:6\n"),
              std::string::npos) << result.out;
}

// The same bytes from any thread count; a stored digest guards the layout.
// The subfault table spans several pieces of rows, some of them subfaults
// without slip.
TEST(Rupture, TheFilesAreTheSameForAnyThreadCount) {
    TempDir one, two;
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,tau_s\n";
    for (int i = 0; i < 3000; ++i)
        csv += std::to_string(-117 + i * 1e-3) + ",34," + std::to_string(1 + (i % 7)) + ",30,60,90,4e6," +
               (i % 401 == 0 ? std::string("0") : std::to_string(0.5 + (i % 13) * 0.1)) + "," + std::to_string(i * 0.002) + "," +
               (i % 3 ? "0.2" : "") + "\n";
    write_file(one.file("m.csv"), csv);
    write_file(two.file("m.csv"), csv);
    const std::vector<std::string> files = {"Exp_Rupture_sw4.srf", "Exp_MomentRate.csv", "Exp_MomentRate_Amp.csv", "Exp_Subfaults.csv"};
    ASSERT_EQ(rupture(one.path(), {"--threads=1", "--export=srf-sw4", "m.csv"}).status, 0);
    ASSERT_EQ(rupture(two.path(), {"--threads=2", "--export=srf-sw4", "m.csv"}).status, 0);
    for (const std::string& f : files) EXPECT_TRUE(read_file(one.file(f)) == read_file(two.file(f))) << f;
    // Row k of the subfault table is subfault k, across the pieces the rows
    // are made in: its longitude (the fourth column) is the model's.
    std::istringstream table(read_file(two.file("Exp_Subfaults.csv")));
    std::string line;
    std::getline(table, line);
    int rows = 0;
    for (; std::getline(table, line); ++rows) {
        std::istringstream fields(line);
        std::string field;
        for (int column = 0; column < 4; ++column) std::getline(fields, field, ',');
        ASSERT_NEAR(std::stod(field), -117 + rows * 1e-3, 1e-9) << "row " << rows + 1;
    }
    EXPECT_EQ(rows, 3000);
}

TEST(Rupture, TheSmallModelsBytesAreStored) {
    TempDir dir;
    write_file(dir.file("m.csv"), model_csv());
    ASSERT_EQ(rupture(dir.path(), {"--tau=0.1", "--export=srf-sw4,srf-instaseis", "m.csv"}).status, 0);
    EXPECT_EQ(testing_support::sha256_hex(read_file(dir.file("Exp_Rupture_sw4.srf"))), "a091a66840adfd1cea0fe22cea9468315d3c9407754599802cb056d968963e5f");
    EXPECT_EQ(testing_support::sha256_hex(read_file(dir.file("Exp_Rupture_instaseis.srf"))), "14bd47b07090930d126be1a474e2209c85892d94aea03b3acbe455bee41cc438");
}

// A table with CRLF line ends, a byte-order mark, comments, blank lines and
// its columns in another order makes the same SRF.
TEST(Rupture, TheTableIsReadWhateverItsLayout) {
    TempDir plain, other;
    write_file(plain.file("m.csv"), "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n"
                                    "10.5,45.25,3,120,30,90,2.5e6,1.25,0.5\n10.51,45.25,3,120,30,90,2.5e6,0.75,0.75\n");
    write_file(other.file("m.csv"), "\xEF\xBB\xBF# comment\r\n\r\n onset_s , slip_m,area_m2,rake_deg,dip_deg,strike_deg,depth_km,lat_deg,lon_deg\r\n"
                                    "0.5,1.25,2.5e6,90,30,120,3,45.25,10.5\r\n# between\r\n\r\n0.75, 0.75,2.5e6,90,30,120,3,45.25,10.51");
    ASSERT_EQ(rupture(plain.path(), {"--export=srf-sw4", "m.csv"}).status, 0);
    const Outcome result = rupture(other.path(), {"--export=srf-sw4", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(read_file(plain.file("Exp_Rupture_sw4.srf")) == read_file(other.file("Exp_Rupture_sw4.srf")));
}

// Every model that cannot be used: status 65, one line naming the file, the
// line and what is wrong, and nothing written.
TEST(Rupture, BadModelsAreRefusedWithTheirLine) {
    const std::string header = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s";
    const std::string good = "10,45,3,120,30,90,1e6,1,0";
    struct Bad {
        std::string table;
        std::vector<std::string> args;
        std::string message;  // after "exp-slipv: m.csv:"
    };
    const std::vector<Bad> cases = {
        {"", {}, "1: no header line: the table is empty"},
        {"# only a comment\n\n", {}, "2: no header line: the table is empty"},
        {header + "\n", {}, "1: the table has no subfault"},
        {header + ",colour\n" + good + ",red\n", {}, "1: unknown column 'colour'; the columns are lon_deg, lat_deg"},
        {header + ",slip_m\n" + good + ",1\n", {}, "1: column 'slip_m' given twice"},
        {"lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m\n10,45,3,120,30,90,1e6,1\n", {}, "1: missing column(s) onset_s"},
        {header + ",vs_m_s\n" + good + ",3000\n", {}, "1: vs_m_s without density_kg_m3: give both or neither"},
        {header + "\n10,45,3,120,30,90,1e6,1\n", {}, "2: 8 fields where the header has 9"},
        {header + "\n" + good + "\n10,45,3,120,30,90,1e6,abc,0\n", {}, "3: slip_m 'abc': not a decimal number"},
        {header + "\n10,45,3,120,30,nan,1e6,1,0\n", {}, "2: rake_deg 'nan': not a decimal number"},
        {header + "\n10,45,3,120,30,90,1e6,1e400,0\n", {}, "2: slip_m '1e400': too large for a double"},
        {header + "\n10,45,3,120,30,90,0,1,0\n", {}, "2: area_m2 '0': not positive"},
        {header + "\n10,45,3,120,30,90,1e6,-1,0\n", {}, "2: slip_m '-1': negative slip"},
        {header + "\n10,45,3,120,95,90,1e6,1,0\n", {}, "2: dip_deg '95': outside 0 to 90 degrees"},
        {header + "\n10,91,3,120,30,90,1e6,1,0\n", {}, "2: lat_deg '91': outside -90 to 90 degrees"},
        {header + "\n10,45,-1,120,30,90,1e6,1,0\n", {}, "2: depth_km '-1': negative depth"},
        {header + "\n10,45,3,120,30,90,1e6,1,-0.5\n", {}, "2: onset_s '-0.5': negative onset"},
        {header + ",shape\n" + good + ",cosine\n", {}, "2: shape 'cosine': unknown shape; the shapes are brune"},
        {header + ",tau_s\n" + good + ",0\n", {}, "2: invalid value '0' for tau_s: not positive"},
        {header + ",shape,peak_ratio\n" + good + ",triangle,1.5\n", {}, "2: invalid value '1.5' for peak_ratio: not below 1"},
        {header + ",duration_s\n" + good + ",2\n", {}, "2: duration_s=2 cannot be used with the shape brune"},
        {header + ",vs_m_s,density_kg_m3\n" + good + ",3000,\n", {}, "2: vs_m_s without density_kg_m3 in this row"},
        {header + ",segment\n" + good + ",1.5\n", {}, "2: segment '1.5': not a whole number"},
        {header + ",shape,duration_s\n" + good + ",triangle,0.05\n", {"--dt=0.1"},
         "2: the pulse (triangle, duration = 0.05 s, peak_ratio = 0.5) has no sample above 0 at dt = 0.1 s: give a smaller --dt"},
        {header + ",shape,duration_s\n" + good + ",boxcar,1e9\n", {"--dt=1e-3"},
         "2: the pulse (boxcar, duration = 1e+09 s) needs more than 16777216 samples at dt = 0.001 s"},
    };
    for (const Bad& c : cases) {
        TempDir dir;
        write_file(dir.file("m.csv"), c.table);
        std::vector<std::string> args = c.args;
        args.push_back("m.csv");
        const Outcome result = rupture(dir.path(), args);
        EXPECT_EQ(result.status, 65) << c.message;
        EXPECT_EQ(result.err.rfind("exp-slipv: m.csv:" + c.message, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 1u) << c.message << ": a file was written";
    }
}

// Where the source is: the earliest subfault of a table, with its line;
// the hypocentre an FSP's header states; the extent of the centres.
TEST(Rupture, TheSourceIsLocated) {
    const std::string header = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n";
    const std::string fsp =
        "% Event : test\n% Loc  : LAT = -31.57  LON = -71.67  DEP = 22.4\n"
        "% Size : LEN = 20 km WID = 10 km Mo = 2.7e19 Nm\n"
        "% Mech : STRK = 0 DIP = 20 RAKE = 90\n"
        "% Invs : Nx = 2 Nz = 1 Fmin = 0 Hz Fmax = 1 Hz\n"
        "% Invs : Dx = 10 km Dz = 10 km\n"
        "% LAT LON X==EW Y==NS Z SLIP RAKE\n"
        "-31.6 -71.7 0 0 20 1 90\n-31.5 -71.7 0 0 20 2 90\n";
    struct Where {
        const char* file;
        std::string text;
        std::string console;
    };
    const std::vector<Where> cases = {
        {"m.csv", header + "10.5,45,3,120,30,90,1e6,1,2\n# a comment\n10.25,45.125,7,120,30,90,1e6,1,0.5\n",
         " Hypocentre (lon, lat, depth km) = 10.25, 45.125, 7: the earliest subfault, at m.csv:4\n"
         " Extent of the subfaults: lon 10.25 to 10.5, lat 45 to 45.125, depth (km) 3 to 7\n"},
        {"m.fsp", fsp,
         " Hypocentre (lon, lat, depth km) = -71.67, -31.57, 22.4: the model's header\n"
         " Extent of the subfaults: lon -71.7 to -71.7, lat -31.6 to -31.5, depth (km) 20 to 20\n"},
    };
    for (const Where& c : cases) {
        TempDir dir;
        write_file(dir.file(c.file), c.text);
        const Outcome result = rupture(dir.path(), {"--report", c.file});
        ASSERT_EQ(result.status, 0) << c.file << result.err;
        EXPECT_NE(result.out.find(c.console), std::string::npos) << c.file << "\n" << result.out;
        const nlohmann::json r = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture");
        EXPECT_EQ(r.at("extent").at("depth_km"), nlohmann::json::parse(c.file == std::string("m.csv") ? "[3, 7]" : "[20, 20]"));
    }
}

// Files known by their content whatever their name: an SRF goes to the
// rupture's SRF reader (here, ones without a point it refuses), a model
// given to the inspector is named with the mode that takes it; status 65,
// one line, nothing written; a file of neither kind keeps the reader's own
// refusal.
TEST(Rupture, EachModeKnowsFilesByTheirContent) {
    const std::string srf = "2.0\nPLANE 1\n-117 34 2 1 2.00 1.00\n90 60 0.00 0.00 0.50\nPOINTS 0\n";
    struct Kind {
        const char* mode;
        std::string text;
        std::string message;  // after "exp-slipv: f.txt:"
    };
    const std::vector<Kind> cases = {
        {"rupture", srf, " no points: the SRF holds no POINTS block with a point"},
        {"rupture", "# made by hand\n\n  1.0\r\nPOINTS 1\n", " no points: the SRF"},
        {"rupture", "\xEF\xBB\xBFpoints 1\n", " no points: the SRF"},
        {"rupture", "PLANE 1\n", "2: the file ends inside the PLANE block"},
        {"rupture", "2.0 1\n", "1: unknown column '2.0 1'"},
        {"inspect", "%-------\n% Event : Illapel\n", "1: a rupture model (FSP), not an SRF: 'exp-slipv rupture f.txt' reads it"},
        {"inspect", "# subfaults\nlon_deg,lat_deg,depth_km\n", "1: a rupture model (subfault table), not an SRF"},
        {"inspect", "#Total number of fault_segments=     1\n", "1: a rupture model (USGS .param), not an SRF"},
        {"inspect", "lon,lat_deg\n", "1: 'lon,lat_deg' where the version"},
        {"inspect", "2.0\nPOINTS x\n", "2: POINTS 'x'"},
    };
    for (const Kind& c : cases) {
        TempDir dir;
        write_file(dir.file("f.txt"), c.text);
        const Outcome result = testing_support::run_mode(c.mode, dir.path(), {"f.txt"}, {}, 60000);
        EXPECT_EQ(result.status, 65) << c.mode << " " << c.text;
        EXPECT_EQ(result.err.rfind("exp-slipv: f.txt:" + c.message, 0), 0u) << c.mode << " " << c.text << "\n" << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 1u) << c.text << ": a file was written";
    }
}

// Command lines the mode cannot use: status 64, two lines, nothing written.
TEST(Rupture, UnusableCommandLines) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "missing the model file operand"},
        {{"m.csv", "n.csv"}, "unexpected operand 'n.csv'"},
        {{"--export=srf5", "m.csv"}, "invalid value 'srf5' for --export: unknown format 'srf5'; the formats are srf, srf-sw4, srf-seissol, srf-instaseis, srf-hdf5, nrf, cmtsolution, cmtsolution-stf"},
        {{"--export=cmtsolution", "--origin-time=2015-02-29T10:00:00", "m.csv"},
         "invalid value '2015-02-29T10:00:00' for --origin-time: not a date and time of the form YYYY-MM-DDThh:mm:ss[.ss]"},
        {{"--export=cmtsolution", "--origin-time=2015-09-16", "m.csv"},
         "invalid value '2015-09-16' for --origin-time: not a date and time of the form YYYY-MM-DDThh:mm:ss[.ss]"},
        {{"--export=cmtsolution", "--origin-time=2015-09-16T24:00:00", "m.csv"},
         "invalid value '2015-09-16T24:00:00' for --origin-time: not a date and time of the form YYYY-MM-DDThh:mm:ss[.ss]"},
        {{"--origin-time=2015-09-16T22:54:32", "m.csv"},
         "--origin-time is for the CMTSOLUTION lists of --export=cmtsolution or cmtsolution-stf, which are not asked for"},
        {{"--export=cmtsolution", "--stf-reuse", "m.csv"},
         "--stf-reuse is for the function files of --export=cmtsolution-stf, which is not asked for"},
        {{"--export=cmtsolution-stf", "--steps=0", "m.csv"}, "invalid value '0' for --steps: not a whole number from 1 to 1e9"},
        {{"--export=cmtsolution-stf", "--steps=2.5", "m.csv"}, "invalid value '2.5' for --steps: not a whole number from 1 to 1e9"},
        {{"--export=cmtsolution-stf", "--stf-path=DATA/my stf", "m.csv"},
         "invalid value 'DATA/my stf' for --stf-path: a blank or control character, which the solver's line would not keep"},
        {{"--threads=0", "m.csv"}, "invalid value '0' for --threads: not a whole number from 1 to 64"},
        {{"--rigidity=-3e10", "m.csv"}, "invalid value '-3e10' for --rigidity: not positive"},
        {{"--samples=10", "m.csv"}, "unrecognized option '--samples'"},
        {{"--rigidty=3e10", "m.csv"}, "unrecognized option '--rigidty'; did you mean '--rigidity'?"},
        {{"--shape=yoffe", "m.csv"}, "--shape=yoffe needs both --rise and --smoothing"},
    };
    for (const auto& [args, message] : cases) {
        TempDir dir;
        write_file(dir.file("m.csv"), "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n10,45,3,120,30,90,1e6,1,0\n");
        const Outcome result = rupture(dir.path(), args);
        EXPECT_EQ(result.status, 64) << message;
        EXPECT_EQ(result.err, "exp-slipv: " + message + "\nTry 'exp-slipv rupture --help' for more information.\n");
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 1u) << message;
    }
    TempDir dir;
    const Outcome missing = rupture(dir.path(), {"nowhere.csv"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "exp-slipv: cannot open 'nowhere.csv': No such file or directory\n");
    EXPECT_TRUE(testing_support::directory_entries(dir.path()).empty());
}

// An earlier SRF that may not be written, or a folder that takes no file:
// one line naming the file and the folder before the console claims
// anything, the earlier file kept, nothing else written.
TEST(Rupture, AFileThatCannotBeWrittenIsOneLineBeforeAnythingIsClaimed) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    if (!testing_support::can_run_unprivileged(dir.path())) GTEST_SKIP() << "file modes bind no root";
    write_file(dir.file("m.csv"), model_csv());
    ASSERT_EQ(::chmod(dir.file("m.csv").c_str(), 0644), 0);
    write_file(dir.file("Exp_Rupture_sw4.srf"), "an earlier rupture");
    ASSERT_EQ(::chmod(dir.file("Exp_Rupture_sw4.srf").c_str(), 0444), 0);
    ChildOptions options;
    options.unprivileged = true;
    const Outcome result = rupture(dir.path(), {"--export=srf,srf-sw4", "m.csv"}, options);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "exp-slipv: cannot write Exp_Rupture_sw4.srf in .: the file may only be read\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(dir.file("Exp_Rupture_sw4.srf")), "an earlier rupture");
    EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 2u) << "a file was written";

    ASSERT_EQ(::mkdir(dir.file("out").c_str(), 0555), 0);
    const Outcome folder = rupture(dir.path(), {"--output-dir=out", "--report", "m.csv"}, options);
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "exp-slipv: cannot write Exp_Rupture.srf in out: Permission denied\n");
    EXPECT_EQ(folder.out, "");
    EXPECT_TRUE(testing_support::directory_entries(dir.file("out")).empty());
    ASSERT_EQ(::chmod(dir.file("out").c_str(), 0755), 0);
}

std::string large_model() {
    std::string csv = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n";
    for (int i = 0; i < 2000; ++i) csv += std::to_string(i * 1e-3) + ",0,5,90,90,0,1e6,1," + std::to_string(i * 0.01) + "\n";
    return csv;
}

// An interrupt while a large SRF is written: no trace of the run's files.
TEST(Rupture, AnInterruptDuringALargeWriteLeavesNoTrace) {
    TempDir dir;
    write_file(dir.file("m.csv"), large_model());
    write_file(dir.file("Exp_Rupture.srf"), "an earlier rupture\n");
    ChildOptions options;
    options.argv = {testing_support::program_path(), "rupture", "--dt=0.0005", "m.csv"};
    options.cwd = dir.path();
    Child child(options);
    const bool seen = testing_support::wait_for_temporary_file(dir.path(), 60000);
    ASSERT_TRUE(seen) << "the SRF's temporary file never appeared";
    child.send(SIGINT);
    ASSERT_TRUE(child.wait(timeout_ms));
    EXPECT_EQ(child.exit_code(), 1);
    EXPECT_EQ(child.err(), "Interrupt\n");
    EXPECT_EQ(read_file(dir.file("Exp_Rupture.srf")), "an earlier rupture\n");
    EXPECT_FALSE(has_temporary_file(dir.path()));
    EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 2u);
}

// A full disk at the SRF's first write, or at its flush to the disk: the
// earlier SRF stays and no later file is written.  On one thread, so that
// the sanitizers' runtime, which writes when a thread starts, leaves the
// count of writes the same in both runs.
TEST(Rupture, AFullDiskLeavesTheEarlierSrf) {
    if (testing_support::strace_path().empty()) GTEST_SKIP() << "strace is not installed";
    int first_srf_write = 0;
    {
        TempDir dir;
        write_file(dir.file("m.csv"), model_csv());
        ChildOptions options;
        options.argv = {testing_support::strace_path(), "-f", "-qq", "-o", dir.file("trace"), "-e", "trace=openat,write",
                        testing_support::program_path(), "rupture", "--threads=1", "m.csv"};
        options.cwd = dir.path();
        options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
        ASSERT_EQ(testing_support::run_to_end(options, timeout_ms).status, 0);
        first_srf_write = testing_support::first_write_to_temporary_file(dir.file("trace"));
        ASSERT_GT(first_srf_write, 0);
    }
    for (const std::string& injection : {"write:error=ENOSPC:when=" + std::to_string(first_srf_write), std::string("fsync:error=ENOSPC")}) {
        TempDir dir;
        write_file(dir.file("m.csv"), model_csv());
        write_file(dir.file("Exp_Rupture.srf"), "an earlier rupture\n");
        ChildOptions options;
        const std::string call = injection.substr(0, injection.find(':'));
        options.argv = {testing_support::strace_path(), "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e", "inject=" + injection,
                        testing_support::program_path(), "rupture", "--threads=1", "m.csv"};
        options.cwd = dir.path();
        options.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
        const Outcome result = testing_support::run_to_end(options, timeout_ms);
        EXPECT_EQ(result.status, 2) << injection;
        EXPECT_EQ(result.err, call + ": No space left on device\napparent state: unit 31 named Exp_Rupture.srf\n"
                                     "lately writing sequential formatted external IO\n") << injection;
        EXPECT_EQ(read_file(dir.file("Exp_Rupture.srf")), "an earlier rupture\n") << injection;
        EXPECT_FALSE(has_temporary_file(dir.path())) << injection;
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 2u) << injection;
    }
}

// The files an earlier run left, each of its own bytes.
const std::vector<std::pair<std::string, std::string>> earlier_files = {
    {"Exp_Rupture.srf", "an earlier rupture\n"},
    {"Exp_MomentRate.csv", "an earlier moment rate\n"},
    {"Exp_MomentRate_Amp.csv", "an earlier spectrum\n"},
    {"Exp_Subfaults.csv", "an earlier table\n"},
    {"Exp_Rupture_Report.json", "an earlier report\n"},
};

void expect_earlier_files(const TempDir& dir, const std::string& what) {
    for (const auto& [name, bytes] : earlier_files) EXPECT_EQ(read_file(dir.file(name)), bytes) << what << ": " << name;
    EXPECT_FALSE(has_temporary_file(dir.path())) << what;
}

// Values no fault has, or a source longer than the moment rate may be:
// refused with their line before anything is written; the earlier run's
// files stay byte for byte.
TEST(Rupture, HugeValuesAreRefusedBeforeAnythingIsWritten) {
    const std::string header = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s";
    const std::string good = "10,45,3,120,30,90,1e6,1,0\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {header + "\n" + good + "10,45,3,120,30,90,1e6,1,1e9\n",
         "3: its pulse ends at 1e+09 s: the moment rate would need 1e+11 samples of dt = 0.01 s, more than 16777216\n"},
        {header + "\n" + good + "10,45,3,120,30,90,1e300,1,0\n",
         "3: an area of 1e+300 m^2 is more than the Earth's surface (5.1e+14 m^2)\n"},
        {header + "\n" + good + "10,45,3,120,30,90,1e6,1e300,0\n",
         "3: a slip of 1e+300 m is more than the Earth's circumference (4e+07 m)\n"},
        {header + ",vs_m_s,density_kg_m3\n10,45,3,120,30,90,1e6,0,0,1e150,1e100\n",
         "2: its rigidity (density x vs^2, in Pa) is beyond a double\n"},
        {header + ",vs_m_s,density_kg_m3\n10,45,3,120,30,90,1e14,1e7,0,1e150,1\n",
         "2: its moment (rigidity 1e+300 Pa x area 1e+14 m^2 x slip 1e+07 m) is more than 1e+30 N m, Mw 13.9\n"},
        {header + ",vs_m_s,density_kg_m3\n10,45,3,120,30,90,1e9,1,0,3e9,100\n10,45,3,120,30,90,1e9,1,0,3e9,100\n",
         "3: the model's moment, summed up to here, is more than 1e+30 N m, Mw 13.9\n"},
    };
    for (const auto& [table, message] : cases) {
        TempDir dir;
        write_file(dir.file("m.csv"), table);
        for (const auto& [name, bytes] : earlier_files) write_file(dir.file(name), bytes);
        const Outcome result = rupture(dir.path(), {"--report", "m.csv"});
        EXPECT_EQ(result.status, 65) << message;
        EXPECT_EQ(result.err, "exp-slipv: m.csv:" + message);
        EXPECT_EQ(result.out, "");
        expect_earlier_files(dir, message);
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 6u) << message;
    }
}

// The run's files are replaced together: a full disk at the last file's
// flush to the disk leaves every earlier file as it was, and so does one at
// the SRF's, which goes to the disk on a thread of its own while the run
// computes the rest (strace counts each thread's calls apart: the main
// thread's fourth fsync is the subfault table's, after the report and the
// two moment-rate files; the SRF's thread makes one).
TEST(Rupture, TheFilesAreReplacedAllTogetherOrNotAtAll) {
    if (testing_support::strace_path().empty()) GTEST_SKIP() << "strace is not installed";
    const struct {
        const char* injection;
        std::vector<std::string> args;
        const char* failed;
    } cases[] = {
        {"fsync:error=ENOSPC:when=4", {"--report", "m.csv"}, "unit 43 named Exp_Subfaults.csv"},
        {"fsync:error=ENOSPC:when=1", {"m.csv"}, "unit 31 named Exp_Rupture.srf"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        write_file(dir.file("m.csv"), model_csv());
        for (const auto& [name, bytes] : earlier_files) write_file(dir.file(name), bytes);
        const Outcome result = testing_support::run_mode_injecting("rupture", dir.path(), c.injection, c.args, timeout_ms);
        EXPECT_EQ(result.status, 2) << c.injection;
        EXPECT_NE(result.err.find(std::string("fsync: No space left on device\napparent state: ") + c.failed), std::string::npos)
            << result.err;
        expect_earlier_files(dir, c.injection);
        EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 6u) << c.injection;
    }
}

// Memory that runs out (here a moment rate of 1.5e7 samples under a
// 400 MB address space): one line, the fatal-report status, and the
// earlier files as they were.
TEST(Rupture, MemoryThatRunsOutIsOneLineAndChangesNoFile) {
#if EXPSLIPV_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs more address space than the limit leaves";
#endif
    TempDir dir;
    write_file(dir.file("m.csv"), "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s\n"
                                  "10,45,3,120,30,90,1e6,1,0\n10,45.01,3,120,30,90,1e6,1,1.5e5\n");
    for (const auto& [name, bytes] : earlier_files) write_file(dir.file(name), bytes);
    ChildOptions options;
    options.argv = {"/bin/sh", "-c", "ulimit -v 400000 && exec \"$0\" rupture --report m.csv", testing_support::program_path()};
    options.cwd = dir.path();
    const Outcome result = testing_support::run_to_end(options, timeout_ms);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "exp-slipv: warning: m.csv:3: onset of 150000 s, later than 1000 s (the moment-rate files hold every sample until "
              "then), in 1 subfault: an onset in ms where s is expected?\n"
              "exp-slipv: out of memory: the run needs more than the machine gives it; no file was changed\n");
    expect_earlier_files(dir, "out of memory");
    EXPECT_EQ(testing_support::directory_entries(dir.path()).size(), 6u);
}

// How long the rupture releases its moment: a boxcar of 1 s from t = 2 s
// releases it at a constant rate, so that 5 % is out by 2.05 s and 95 % by
// 2.95 s; 0.9 s between.
TEST(Rupture, TheTimesBy5And95PercentOfTheMomentAreGiven) {
    TempDir dir;
    write_file(dir.file("m.csv"), "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,shape,duration_s\n"
                                  "10,45,3,120,30,90,1e6,1,2,boxcar,1\n");
    const Outcome result = rupture(dir.path(), {"--report", "m.csv"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find(" Duration (s) = 1, from 2 to 3\n Moment released (s): 5 % by 2.05, 95 % by 2.95, 0.9 between\n"), std::string::npos)
        << result.out;
    const nlohmann::json r = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture");
    EXPECT_NEAR(r.at("release_5_percent_s").get<double>(), 2.05, 1e-9);
    EXPECT_NEAR(r.at("release_95_percent_s").get<double>(), 2.95, 1e-9);
}

// The corner is that of the omega^-2 model M0 / (1 + (f/fc)^2) fitted in log
// amplitude to the closed form over 20 frequencies a decade, two decades on
// each side of 1/D (D from 5 % to 95 % of the moment): for a Brune pulse,
// whose spectrum is that model, 1/(2 pi tau) exactly; for a boxcar, the
// minimum of the misfit found here by a scan of its own.  The transform is
// padded until 8 bins lie below the corner, and no further.
TEST(Rupture, TheCornerIsTheOmegaSquaredFitAndTheBinsReachBelowIt) {
    const std::string header = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,shape,duration_s\n";
    const L boxcar = 4;
    const auto boxcar_corner = [&] {
        const L d = 0.9L * boxcar, nyquist = 1 / (2 * dt);
        std::vector<std::pair<L, L>> points;  // ln f, ln(A/M0)
        for (int k = -40; k <= 40; ++k) {
            const L f = std::pow(10.0L, k / 20.0L) / d;
            if (f > nyquist) continue;
            const L x = pi * f * boxcar, a = std::fabs(std::sin(x) / x);
            if (a > 1e-16L) points.emplace_back(std::log(f), std::log(a));
        }
        const auto misfit = [&](L x) {
            L sum = 0;
            for (const auto& [lf, la] : points) {
                const L r = std::log1p(std::exp(2 * (lf - x))) + la;
                sum += r * r;
            }
            return sum;
        };
        L best = 0, best_misfit = INFINITY;
        for (L x = std::log(0.01L); x < std::log(10.0L); x += 1e-3L)
            if (misfit(x) < best_misfit) best_misfit = misfit(x), best = x;
        const L coarse = best;
        for (L x = coarse - 1e-3L; x < coarse + 1e-3L; x += 1e-7L)
            if (misfit(x) < best_misfit) best_misfit = misfit(x), best = x;
        return std::exp(best);
    };
    const std::vector<std::pair<std::string, L>> cases = {
        {"10,45,3,120,30,90,1e6,1,0,,\n", 1 / (2 * pi * 2)},
        {"10,45,3,120,30,90,1e6,1,0,boxcar,4\n", boxcar_corner()},
    };
    for (const auto& [row, corner] : cases) {
        TempDir dir;
        write_file(dir.file("m.csv"), header + row);
        const Outcome result = rupture(dir.path(), {"--tau=2", "--report", "m.csv"});
        ASSERT_EQ(result.status, 0) << row << result.err;
        const nlohmann::json r = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture");
        const double got = r.at("corner_frequency_hz").get<double>();
        EXPECT_NEAR(got, static_cast<double>(corner), 1e-5 * static_cast<double>(corner)) << row;
        char line[160];
        std::snprintf(line, sizeof line, " Corner frequency (Hz) = %.7g, of the omega^-2 model fitted to the closed-form spectrum;", got);
        EXPECT_NE(result.out.find(line), std::string::npos) << result.out;

        const std::size_t samples = testing_support::records(read_file(dir.file("Exp_MomentRate.csv"))).size();
        const auto bins = testing_support::records(read_file(dir.file("Exp_MomentRate_Amp.csv")));
        const std::size_t n = 2 * (bins.size() - 1);
        EXPECT_EQ(n & (n - 1), 0u) << n;
        EXPECT_GE(n, samples);
        EXPECT_NEAR(r.at("spectrum_bin_hz").get<double>(), static_cast<double>(1 / (n * dt)), 1e-12);
        EXPECT_LT(8 / (n * dt), got) << row << ": fewer than 8 bins below the corner";
        EXPECT_TRUE(n / 2 < samples || 8 / (n / 2 * dt) >= got) << row << ": padded further than the corner asks";
    }
}

// A pulse far shorter than the rupture's crossing of its subfault is the
// command line's to mend: warned of where the model gives no pulse (the
// default brune, 95 % of its slip in 4.743865 s, on 1e9 m^2 crossed in
// 13.17616 s), not where the model chose its own.
TEST(Rupture, AShortPulseIsWarnedOfOnlyWhereTheCommandLineGivesIt) {
    const std::string header = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,vs_m_s,density_kg_m3,shape,duration_s\n";
    const std::vector<std::pair<std::string, bool>> cases = {
        {"10,45,3,120,30,90,1e9,1,0,3000,2700,,\n", true},
        {"10,45,3,120,30,90,1e9,1,0,3000,2700,boxcar,1\n", false},
    };
    for (const auto& [row, warned] : cases) {
        TempDir dir;
        write_file(dir.file("m.csv"), header + row);
        const Outcome result = rupture(dir.path(), {"m.csv"});
        ASSERT_EQ(result.status, 0) << row << result.err;
        EXPECT_EQ(result.err.find("far shorter than the rupture's 13.17616 s") != std::string::npos, warned) << row << result.err;
    }
}

// Values a fault seldom has, each the trace of a unit taken for another: a
// warning each, once, with the first line and the count; the run goes on
// and the report lists them.
TEST(Rupture, ImplausibleValuesAreWarnedOfOnce) {
    const std::string header = "lon_deg,lat_deg,depth_km,strike_deg,dip_deg,rake_deg,area_m2,slip_m,onset_s,vs_m_s,density_kg_m3\n";
    const std::string good = "10,45,3,120,30,90,1e6,1,0,3000,2700\n";
    const std::string w = "exp-slipv: warning: m.csv:";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {good + good, ""},
        {good + "10,45,3,120,30,90,1e6,150,0,3000,2700\n" + "10,45,3,120,30,90,1e6,120,0,3000,2700\n",
         w + "3: slip of 150 m, above 100 m, in 2 subfaults: slip in cm where m is expected?\n"},
        {good + "10,45,3,120,30,90,16,5,0,3000,2700\n",
         w + "3: slip of 5 m, more than the subfault's own width (4 m, the root of its area), in 1 subfault: slip in cm where m "
             "is expected, or an area in km^2 where m^2 is expected?\n"},
        {good + "10,45,3,120,30,90,1e6,1,0,3,2700\n",
         w + "3: mu of 24300 Pa, outside 1e+09 to 1e+11 Pa, in 1 subfault: a modulus in GPa or in 10^10 Pa where Pa is expected?\n" +
             w + "3: VS of 3 m/s, outside 100 to 10000 m/s, in 1 subfault: a velocity in km/s where m/s is expected?\n"},
        {good + "10,45,3,120,30,90,1e6,1,0,3000,2.7\n",
         w + "3: mu of 2.43e+07 Pa, outside 1e+09 to 1e+11 Pa, in 1 subfault: a modulus in GPa or in 10^10 Pa where Pa is expected?\n" +
             w + "3: density of 2.7 kg/m^3, outside 1000 to 4000 kg/m^3, in 1 subfault: a density in g/cm^3 where kg/m^3 is expected?\n"},
        {good + "10,45,3,120,30,90,1e6,1,2000,3000,2700\n" + "10,45,3,120,30,90,1e6,0,3000,3000,2700\n",
         w + "3: onset of 2000 s, later than 1000 s (the moment-rate files hold every sample until then), in 1 subfault: an "
             "onset in ms where s is expected?\n"},
        // The default brune, tau = 1 s (95 % of its slip in 4.743865 s),
        // on a subfault of 1e9 m^2 crossed at 0.8 x 3000 m/s in 13.17616 s.
        {good + "10,45,3,120,30,90,1e9,1,0,3000,2700\n",
         w + "3: a pulse of 95 % rise in 4.743865 s, far shorter than the rupture's 13.17616 s across the subfault (its width at "
             "0.8 Vs), in 1 subfault: the command line's pulse, the model giving none: give --tau, --rise-time or the shape's "
             "length near that time?\n"},
        {good + "10,45,3,120,30,90,4e8,1,0,3000,2700\n", ""},
        {good + "10,45,3,120,30,90,1e6,1,0,300000,2700\n",
         w + "3: mu of 2.43e+14 Pa, outside 1e+09 to 1e+11 Pa, in 1 subfault: slip in m where cm is expected (mu from a moment over "
             "the slip), or a modulus in dyne/cm^2 where Pa is expected?\n" +
             w + "3: VS of 300000 m/s, outside 100 to 10000 m/s, in 1 subfault: a velocity in cm/s where m/s is expected, or mu too "
                 "large (slip in m where cm is expected)?\n"},
    };
    for (const auto& [rows, warnings] : cases) {
        TempDir dir;
        write_file(dir.file("m.csv"), header + rows);
        const Outcome result = rupture(dir.path(), {"--report", "m.csv"});
        EXPECT_EQ(result.status, 0) << rows;
        EXPECT_EQ(result.err, warnings) << rows;
        const nlohmann::json listed = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture").at("warnings");
        std::string joined;
        for (const nlohmann::json& text : listed) joined += "exp-slipv: warning: " + text.get<std::string>() + "\n";
        EXPECT_EQ(joined, warnings) << rows;
    }
}

// The band the run names, read back from the spectrum file: every bin up
// to it (where the closed form is at least 1e-12 of its largest) within 1 %
// of the closed form, the next such bin not; "none" only where not even the
// 0 Hz bin is.  The example model's boxcar leaves only the 0 Hz bin.
TEST(Rupture, TheBandAgreesWithTheSpectrumFile) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--tau=0.1"}, std::vector<std::string>{"--tau=1"}}) {
        TempDir dir;
        write_file(dir.file("m.csv"), model_csv());
        std::vector<std::string> run = args;
        run.insert(run.end(), {"--report", "m.csv"});
        const Outcome result = rupture(dir.path(), run);
        ASSERT_EQ(result.status, 0) << result.err;
        const auto rows = testing_support::records(read_file(dir.file("Exp_MomentRate_Amp.csv")));
        double peak = 0;
        for (const auto& r : rows) peak = std::max(peak, value(r[2]));
        double band = -1;
        for (const auto& r : rows) {
            const double closed = value(r[2]);
            if (closed < 1e-12 * peak) continue;
            if (std::fabs(value(r[1]) - closed) > 0.01 * closed) break;
            band = value(r[0]);
        }
        const nlohmann::json stated = nlohmann::json::parse(read_file(dir.file("Exp_Rupture_Report.json"))).at("rupture").at("band_within_1_percent_hz");
        if (band < 0) {
            EXPECT_TRUE(stated.is_null()) << args[0];
            EXPECT_NE(result.out.find("up to (Hz) = none, not even at 0 Hz\n"), std::string::npos) << result.out;
        } else {
            EXPECT_NEAR(stated.get<double>(), band, 1e-12 * band) << args[0];
            char line[96];
            std::snprintf(line, sizeof line, "up to (Hz) = %.7g\n", band);
            EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
        }
        if (args[0] == "--tau=0.1") {
            EXPECT_EQ(band, 0.0);
        } else {
            EXPECT_GT(band, 0.0);
        }
    }
}

// The asymmetric cosine in the single-pulse mode: its samples against the
// definition.
TEST(Rupture, TheAsymmetricCosineIsAPulseOfTheSinglePulseMode) {
    TempDir dir;
    const Outcome result = testing_support::run_without_pause(dir.path(), {"--shape=asymmetric-cosine", "--rise=0.3", "--fall=0.7", "--samples=200"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Shape = asymmetric-cosine\n  Rise(s) =  0.3\n  Fall(s) =  0.7\n"), std::string::npos) << result.out;
    const auto slip_rows = testing_support::records(read_file(dir.file("Exp_Slip.csv")));
    for (std::size_t k = 0; k < 150; ++k) {
        const L t = k * 0.01L;
        const L v = t <= 0.3L ? (1 - std::cos(pi * t / 0.3L)) : t < 1 ? (1 + std::cos(pi * (t - 0.3L) / 0.7L)) : 0;
        EXPECT_NEAR(value(slip_rows[k][1]), static_cast<double>(v), testing_support::half_unit(slip_rows[k][1]) + 1e-12)
            << "t = " << static_cast<double>(t);
    }
}

}  // namespace
