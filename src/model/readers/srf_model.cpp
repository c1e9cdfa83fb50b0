// An SRF read as a rupture model, so that a solver's source from elsewhere
// can be laid out again for each solver.  Recognised by its first line that
// is neither blank nor a '#' comment: a version alone ("2.0"), or a PLANE
// or POINTS block.  Each point is a subfault whose pulse is its own
// samples, which the layouts carry over as written at the file's DT.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>

#include "model/model_error.hpp"
#include "model/model_reader.hpp"
#include "source/recorded_pulse.hpp"
#include "srf/reading/plane_hypocentre.hpp"
#include "srf/reading/srf_reader.hpp"
#include "wording/count_text.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// Factors from the SRF's CGS fields to SI. For example, an AREA of 1e10 cm² times m2_per_cm2 gives
// 1e6 m², and a DEN of 2.7 g/cm³ gives 2700 kg/m³.
constexpr double m_per_cm = 0.01;
constexpr double m2_per_cm2 = 1e-4;
constexpr double kg_m3_per_g_cm3 = 1000.0;
// component() indexes these by c (0 or 1) to name u1/u2 and SLIP1/SLIP2 in its texts. A third
// component never reaches it, because point() refuses nonzero SLIP3 first.
constexpr const char* component_names[] = {"u1", "u2"};
constexpr const char* slip_names[] = {"SLIP1", "SLIP2"};
// Reading a model is one step among several; the inspector reads an SRF
// on every core.
constexpr int reading_threads = 1;
// rigidity_of compares p.fields to this exactly, so a point line with any other field count falls
// back to --rigidity.
constexpr int fields_with_medium = 10;  // a point's first line with VS and DEN

// A '\r' counts as blank, so a CRLF line end is trimmed with the spaces in recognises().
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Only text is upper-cased, so word must already be upper case. Then "points" and "Points" match
// "POINTS". A length difference returns false before any character is compared.
bool same_word(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// "1.0", "2.0": digits with one point.
bool version_text(std::string_view text) {
    // find gives the first '.', so "1.2.3" fails because its second '.' is no digit. ".5" and "2."
    // fail on the point's position, and "2.0" passes.
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || point + 1 == text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The model file's lines, each with its line end, as the SRF reader takes
// bytes: its line numbers are the file's.
ReadBytes bytes_of(LineReader& lines) {
    // Holds the line being handed out and how far into it the copying has got. It lives in a
    // shared_ptr, so every copy of the returned callable shares one position.
    struct Pending {
        std::string text;
        std::size_t at = 0;
    };
    auto pending = std::make_shared<Pending>();
    // Each call fills up to capacity bytes and may join or split lines across calls. It returns
    // less than capacity only once lines is exhausted, and 0 when nothing is pending. lines is
    // held by reference and must outlive the callable.
    return [&lines, pending](char* into, std::size_t capacity) {
        std::size_t given = 0;
        while (given < capacity) {
            if (pending->at == pending->text.size()) {
                std::string_view line;
                if (!lines.next(line)) break;
                pending->text.assign(line);
                // The line end is restored, so every line, the last included, ends with '\n'.
                pending->text += '\n';
                pending->at = 0;
            }
            // For example, with capacity 8 and the line "POINTS 3", 9 bytes with its '\n' are
            // pending. The first call copies 8, and the next copies the '\n' before fetching
            // another line.
            const std::size_t n = std::min(capacity - given, pending->text.size() - pending->at);
            std::memcpy(into + given, pending->text.data() + pending->at, n);
            given += n;
            pending->at += n;
        }
        return given;
    };
}

// Points counted for a decision, with the first one's line.
struct Tally {
    std::uint64_t count = 0;
    std::int64_t first_line = 0;
    std::string first_text;
    double moment_nm = 0.0;
    // Only the first add keeps its line and text; later adds only count and add their moment. A
    // decision therefore shows one example and the total. Tallies that only count leave moment at
    // 0.
    void add(std::int64_t line, std::string text = {}, double moment = 0.0) {
        if (count++ == 0) {
            first_line = line;
            first_text = std::move(text);
        }
        moment_nm += moment;
    }
};

// One direction of a point's slip: its pulse, and the slip, m.
struct Component {
    // For one direction alone, this is the pulse carried into the subfault. In the two-direction
    // case, it is also summed into the subfault's combined pulse.
    std::shared_ptr<const RecordedPulse> pulse;
    // Signed, in m. A negative along-rake slip sends point() to its two-direction branch.
    double slip_m = 0.0;
};

// Collects read_srf's callbacks, appending a Subfault to model_ for each point. Special cases are
// only tallied during reading and reported once by finish(), which must run after read_srf
// returns. Callbacks about the file's layout are ignored.
class ModelBuilder final : public SrfVisitor {
public:
    ModelBuilder(RuptureModel& model, const ModelDefaults& defaults) : model_(model), defaults_(defaults) {}

    void version(const std::string&, std::int64_t) override {}
    // Kept in file order; assign_segments numbers the segments from 1 in this order.
    void plane_segment(const PlaneSegment& segment) override { planes_.push_back(segment); }
    void plane(std::int64_t, std::int64_t line) override { plane_line_ = line; }
    // blocks_ counts up from 1 with each POINTS block, and block_of_ records it per point. found_
    // restarts here, so declared_ and found_ always describe the current block.
    void points_block(std::int64_t declared, std::int64_t line) override {
        ++blocks_;
        declared_ = declared;
        found_ = 0;
        block_line_ = line;
    }
    // Points already read are kept as subfaults, so a count mismatch only records a decision. For
    // example, declared 4 and found 3 gives "...: the 3 taken".
    void block_end(std::int64_t declared, std::int64_t found, std::int64_t line) override {
        if (found < declared)
            model_.decide(line, "points", "the block declares " + std::to_string(declared) + " points and holds " +
                                              std::to_string(found) + ": the " + std::to_string(found) + " taken");
        else if (found > declared)
            model_.decide(line, "points", "the block declares " + std::to_string(declared) + " points and holds " +
                                              std::to_string(found) + ": every one taken");
    }
    void point(const SrfPoint& p) override;
    // Ending short of the declared count is an error. Once the count has been met, the broken
    // extra record is dropped with a decision.
    void truncated(std::int64_t line) override {
        if (found_ < declared_) throw ModelError{line, "the file ends inside this point's record"};
        model_.decide(line, "points", "the file ends inside a record after the block's " + std::to_string(declared_) +
                                          " declared points: the record left out, as a solver's reader does");
    }
    void comment_line(std::int64_t) override {}
    void blank_at_line_end(std::int64_t, bool) override {}
    void long_line(std::int64_t, std::uint64_t) override {}
    void leading_zero(std::int64_t, const std::string&) override {}

    void finish();

private:
    double rigidity_of(const SrfPoint& p, Subfault& s);
    std::optional<Component> component(const SrfPoint& p, std::size_t c, double moment_per_cm);
    void assign_segments();

    RuptureModel& model_;
    const ModelDefaults& defaults_;
    std::vector<PlaneSegment> planes_;
    std::int64_t plane_line_ = 0, block_line_ = 0;
    std::int64_t declared_ = 0, found_ = 0;
    std::size_t blocks_ = 0;
    std::vector<std::size_t> block_of_;
    // Created on the first point with no slip in either direction, then shared by every later one.
    std::shared_ptr<const RecordedPulse> still_;  // for points without samples
    // Each tally counts points of one case and keeps its first line for the decision finish()
    // writes.
    Tally at_option_rigidity_, unsampled_slip_, rates_without_slip_, scaled_, turned_, closed_;
    std::size_t planned_points() const;
};

// Takes mu = DEN·VS² in SI. For example, VS 350000 cm/s and DEN 2.7 g/cm³ become 3500 m/s and 2700
// kg/m³, giving mu ≈ 3.31e10 Pa. A point without a usable medium gets --rigidity instead.
double ModelBuilder::rigidity_of(const SrfPoint& p, Subfault& s) {
    // A zero or negative VS or DEN falls back like a missing one.
    if (p.fields == fields_with_medium && p.vs_cm_s > 0.0 && p.den_g_cm3 > 0.0) {
        s.vs_m_s = p.vs_cm_s * m_per_cm;
        s.density_kg_m3 = p.den_g_cm3 * kg_m3_per_g_cm3;
        const double mu = s.density_kg_m3 * s.vs_m_s * s.vs_m_s;
        if (!std::isfinite(mu)) throw ModelError{p.line, "mu = VS^2 DEN is beyond a double"};
        return mu;
    }
    at_option_rigidity_.add(p.line);
    s.density_kg_m3 = assumed_density_kg_m3;
    // vs is solved from the rigidity, so density·vs² still equals rigidity_pa for the defaulted
    // point.
    s.vs_m_s = std::sqrt(defaults_.rigidity_pa / assumed_density_kg_m3);
    return defaults_.rigidity_pa;
}

// A direction's slip and the samples that give it its pulse: carried as
// written where DT times their sum meets the slip, scaled to the slip
// where not (the moment every reader but one takes from it).
std::optional<Component> ModelBuilder::component(const SrfPoint& p, std::size_t c, double moment_per_cm) {
    const double slip_cm = p.slip_cm[c];
    const std::vector<double>& w = p.samples[c];
    // The test is on any nonzero sample, not on the sum, so rates that cancel still count as
    // rates.
    const bool any_rate = std::any_of(w.begin(), w.end(), [](double v) { return v != 0.0; });
    // With zero slip, no component is made and any samples are dropped. They are counted only when
    // some are nonzero.
    if (slip_cm == 0.0) {
        if (any_rate) rates_without_slip_.add(p.line);
        return std::nullopt;
    }
    if (!any_rate) {
        // moment_per_cm already holds mu·A·0.01, so the tally sums the N·m of slip left out for
        // finish() to report.
        unsampled_slip_.add(p.line, figure_text(slip_cm) + " cm", moment_per_cm * std::fabs(slip_cm));
        return std::nullopt;
    }
    double sum = 0.0;
    for (double v : w) sum += v;
    // DT·Σsamples is the slip the rates integrate to. For example, rates 0, 10, 10, 0 cm/s at DT
    // 0.5 s give 10 cm.
    sum *= p.dt_s;
    const std::string what = std::string(component_names[c]) + "'s samples give DT x sum = " + figure_text(sum) +
                             " cm, " + slip_names[c] + " " + figure_text(slip_cm) + " cm";
    // This refuses a sum of the opposite sign to the slip, a zero sum, or a sum that overflowed.
    if (!(sum * slip_cm > 0.0) || !std::isfinite(sum)) throw ModelError{p.line, what + ": no pulse gives that slip"};
    // The tolerance is relative to the larger of the two magnitudes, so it scales with the slip's
    // size.
    const bool agree = std::fabs(sum - slip_cm) <= srf_sum_tolerance * std::max(std::fabs(sum), std::fabs(slip_cm));
    if (!agree) scaled_.add(p.line, what);
    // Counted for finish()'s decision about samples that end above 0.
    if (w.back() != 0.0) closed_.add(p.line);
    // The third argument is the file's slip when the two agree, and the samples' own DT·sum when
    // they do not.
    auto pulse = std::make_shared<const RecordedPulse>(w, p.dt_s, agree ? slip_cm : sum);
    // The built pulse's integral is checked again, since the raw sum already passed.
    if (!(pulse->integral() * slip_cm > 0.0) || !std::isfinite(pulse->integral()))
        throw ModelError{p.line, std::string(component_names[c]) + "'s samples enclose no area of the slip's sign"};
    return Component{std::move(pulse), slip_cm * m_per_cm};
}

// u1 and u2 of one shape, to the format's agreement of the peak: the slip
// has one direction.
bool one_shape(const SrfPoint& p) {
    const std::vector<double>&w1 = p.samples[0], &w2 = p.samples[1];
    const double s1 = p.slip_cm[0], s2 = p.slip_cm[1];
    // Both directions need slip and the same number of samples, or the point keeps two directions.
    if (s1 == 0.0 || s2 == 0.0 || w1.size() != w2.size()) return false;
    double peak = 0.0, worst = 0.0;
    for (std::size_t k = 0; k < w1.size(); ++k) {
        // Compares w1/s1 with w2/s2 without dividing. For example, with s1 3 and s2 4, w1 [0,3,0]
        // and w2 [0,4,0] give products of 12 and 12 and a worst difference of 0.
        peak = std::max({peak, std::fabs(w1[k] * s2), std::fabs(w2[k] * s1)});
        worst = std::max(worst, std::fabs(w1[k] * s2 - w2[k] * s1));
    }
    // peak > 0 rules out all-zero samples being called one shape.
    return peak > 0.0 && worst <= srf_sum_tolerance * peak;
}

// The point with its slip turned into one direction: rake + atan2(SLIP2,
// SLIP1), the samples the slip rate's projection on it.
SrfPoint turned(const SrfPoint& p) {
    SrfPoint q = p;
    // For example, SLIP1 3 and SLIP2 4 give theta ≈ 53.13°, so rake rises by 53.13 and slip
    // becomes 5. The samples become 0.6·w1 + 0.8·w2, which for the example above is [0,5,0].
    const double theta = std::atan2(p.slip_cm[1], p.slip_cm[0]);
    const double c = std::cos(theta), s = std::sin(theta);
    q.rake = p.rake + theta * (180.0 / std::numbers::pi);
    q.slip_cm[0] = std::hypot(p.slip_cm[0], p.slip_cm[1]);
    q.slip_cm[1] = 0.0;
    for (std::size_t k = 0; k < q.samples[0].size(); ++k) q.samples[0][k] = p.samples[0][k] * c + p.samples[1][k] * s;
    // The emptied u2 then has no rate and SLIP2 is 0, so component 1 returns nothing without being
    // tallied as samples without slip.
    q.samples[1].clear();
    return q;
}

void ModelBuilder::point(const SrfPoint& given) {
    ++found_;
    // Only a point that is turned is copied.
    std::optional<SrfPoint> turned_point;
    if (one_shape(given)) {
        turned_.add(given.line);
        turned_point = turned(given);
    }
    const SrfPoint& p = turned_point ? *turned_point : given;
    // The check runs on the turned point, so any u3 or SLIP3 stops the read whatever u1 and u2
    // hold.
    if (p.slip_cm[2] != 0.0 || std::any_of(p.samples[2].begin(), p.samples[2].end(), [](double v) { return v != 0.0; }))
        throw ModelError{p.line, "slip normal to the fault (u3, SLIP3 " + figure_text(p.slip_cm[2]) +
                                     " cm): no solver's layout carries it"};
    Subfault s;
    s.lon_deg = p.lon;
    s.lat_deg = p.lat;
    s.depth_km = p.dep;
    s.strike_deg = p.stk;
    s.dip_deg = p.dip;
    s.rake_deg = p.rake;
    s.area_m2 = p.area_cm2 * m2_per_cm2;
    s.onset_s = p.tinit_s;
    s.line = p.line;
    s.rigidity_pa = rigidity_of(p, s);
    // For example, mu 3e10 Pa and area 1e6 m² give 3e14 N m per cm of slip.
    const double moment_per_cm = s.rigidity_pa * s.area_m2 * m_per_cm;
    const std::optional<Component> along = component(p, 0, moment_per_cm);
    const std::optional<Component> across = component(p, 1, moment_per_cm);
    // recorded_dt is taken from the first point with slip, where 0 means not yet set. Only the
    // first later point with another DT is recorded.
    if (along || across) {
        if (model_.recorded_dt == 0.0) model_.recorded_dt = p.dt_s;
        else if (p.dt_s != model_.recorded_dt && model_.recorded_dt_differs_at == 0) model_.recorded_dt_differs_at = p.line;
    }
    // A single positive along-rake slip keeps its own pulse. A negative one, or slip across the
    // rake, goes to the vector branch.
    if (along && !across && along->slip_m > 0.0) {
        s.slip_m = along->slip_m;
        s.source = along->pulse;
    } else if (along || across) {
        // Slip across the rake, or against it: each direction its own
        // window; the moment rate follows the slip vector's length.
        const double a = along ? along->slip_m : 0.0, b = across ? across->slip_m : 0.0;
        s.slip_m = std::hypot(a, b);
        if (along) s.directions.push_back({along->pulse, a, 0.0});
        if (across) s.directions.push_back({across->pulse, 0.0, b});
        // The combined rate runs as long as the longer sample list. A direction that is shorter or
        // absent adds 0 at those samples.
        std::vector<double> length(std::max(p.samples[0].size(), p.samples[1].size()), 0.0);
        for (std::size_t k = 0; k < length.size(); ++k) {
            const double r1 = along && k < p.samples[0].size() ? along->pulse->recorded_samples(p.dt_s)->at(k) * a : 0.0;
            const double r2 = across && k < p.samples[1].size() ? across->pulse->recorded_samples(p.dt_s)->at(k) * b : 0.0;
            // Each sample is the length of the vector of the two slip-weighted pulse samples, read
            // back at the file's DT.
            length[k] = std::hypot(r1, r2);
        }
        s.source = std::make_shared<const RecordedPulse>(std::move(length), p.dt_s, s.slip_m);
    } else {
        // A one-sample pulse of area 1 at the first such point's DT, or 1 s when that DT is not
        // positive.
        if (!still_) still_ = std::make_shared<const RecordedPulse>(std::vector<double>{1.0}, p.dt_s > 0.0 ? p.dt_s : 1.0, 1.0);
        s.source = still_;
    }
    // block_of_ runs parallel to model_.subfaults and is read by assign_segments.
    block_of_.push_back(blocks_);
    model_.subfaults.push_back(std::move(s));
}

// By the PLANE's segments where its NSTK x NDIP count the points; else a
// segment per POINTS block.
std::size_t ModelBuilder::planned_points() const {
    std::int64_t planned = 0;
    // For example, segments of 10×5 and 4×2 plan 58 points.
    for (const PlaneSegment& q : planes_) planned += q.nstk * q.ndip;
    return static_cast<std::size_t>(planned);
}

void ModelBuilder::assign_segments() {
    const std::size_t planned = planned_points();
    const std::size_t points = model_.subfaults.size();
    // Only an exact match of planned and read points numbers subfaults by PLANE segment, in file
    // order. For example, with 10×5 and 4×2, the first 50 points get 1 and the next 8 get 2.
    if (!planes_.empty() && planned == points) {
        std::size_t i = 0;
        for (std::size_t g = 0; g < planes_.size(); ++g)
            for (std::int64_t k = 0; k < planes_[g].nstk * planes_[g].ndip; ++k)
                model_.subfaults[i++].segment = static_cast<int>(g + 1);
        model_.segments.clear();
        for (std::size_t g = 0; g < planes_.size(); ++g)
            if (planes_[g].nstk * planes_[g].ndip > 0) model_.segments.push_back(static_cast<int>(g + 1));
        if (planes_.size() > 1)
            model_.decide(plane_line_, "geometry", "segments: the PLANE's " + std::to_string(planes_.size()) +
                                                       ", NSTK x NDIP points each in the file's order");
        return;
    }
    // Block numbers start at 1, so segments are numbered from 1 here too.
    for (std::size_t i = 0; i < model_.subfaults.size(); ++i) model_.subfaults[i].segment = static_cast<int>(block_of_[i]);
    model_.segments.clear();
    for (std::size_t i = 0; i < model_.subfaults.size(); ++i)
        if (i == 0 || block_of_[i] != block_of_[i - 1]) model_.segments.push_back(static_cast<int>(block_of_[i]));
    if (!planes_.empty())
        model_.decide(plane_line_, "geometry", "the PLANE's segments hold " + std::to_string(planned) + " points, the file " +
                                                   std::to_string(points) + ": a segment per POINTS block");
    else if (blocks_ > 1)
        model_.decide(0, "geometry", "a segment per POINTS block (" + std::to_string(blocks_) + ")");
}

void ModelBuilder::finish() {
    if (model_.subfaults.empty()) throw ModelError{0, "no points: the SRF holds no POINTS block with a point"};
    // Segments are assigned first, so the decisions below and the hypocentre test see the final
    // layout.
    assign_segments();
    model_.two_directions = "u1 and u2 of different shapes";
    model_.decide(0, "pulse", "each point's pulse is its own samples");
    if (closed_.count > 0)
        model_.decide(closed_.first_line, "pulse",
                      "the samples end above 0 at " + count_text(closed_.count, "point", "points") +
                          ": a 0 written after the last, so that the slip ends at rest (their sums unchanged)");
    if (turned_.count > 0)
        model_.decide(turned_.first_line, "pulse",
                      "u1 and u2 of one shape at " + count_text(turned_.count, "point", "points") +
                          ": one slip of length |(SLIP1, SLIP2)| along rake + atan2(SLIP2, SLIP1), which every reader takes");
    if (scaled_.count > 0)
        model_.decide(scaled_.first_line, "pulse",
                      scaled_.first_text + ": the samples scaled to the slip at " + count_text(scaled_.count, "point", "points") +
                          " whose slip and samples disagree by more than " + short_number(srf_sum_tolerance * 100.0) + " %");
    if (unsampled_slip_.count > 0)
        model_.decide(unsampled_slip_.first_line, "pulse",
                      "slip " + unsampled_slip_.first_text + " with every sample 0: " +
                          count_text(unsampled_slip_.count, "point", "points") + " written without that slip (" +
                          figure_text(unsampled_slip_.moment_nm) + " N m), since no rate says when it slips");
    if (rates_without_slip_.count > 0)
        model_.decide(rates_without_slip_.first_line, "pulse",
                      "samples without slip: " + count_text(rates_without_slip_.count, "point", "points") +
                          " written without them, as SLIP 0 says");
    if (at_option_rigidity_.count > 0) {
        // Even one defaulted point makes the whole model report --rigidity as its source.
        model_.rigidity_source = "--rigidity";
        model_.decide(at_option_rigidity_.first_line, "medium",
                      "mu = " + short_number(defaults_.rigidity_pa) + " Pa (--rigidity) for " +
                          count_text(at_option_rigidity_.count, "point", "points") + ": the file gives no VS and DEN");
    } else {
        model_.rigidity_source = "VS^2 DEN";
    }
    // A PLANE that does not count the points describes another fault (a
    // placeholder, or the whole of which these are a part): its hypocentre
    // is not theirs.
    if (planes_.empty()) return;
    const std::optional<PlaneHypocentre> at = plane_hypocentre(planes_);
    // The PLANE's hypocentre is taken only when its segments count exactly the points read, the
    // same test assign_segments uses.
    if (at && planned_points() == model_.subfaults.size())
        model_.hypocentre = Hypocentre{at->lon_deg, at->lat_deg, at->depth_km,
                                       "the PLANE's SHYP and DHYP (segment " + std::to_string(at->segment + 1) + ")"};
    else
        model_.decide(plane_line_, "hypocentre", "the PLANE's SHYP and DHYP not taken, as its segments do not hold the points: the earliest point with slip stands for the hypocentre");
}

class SrfModel final : public ModelReader {
public:
    std::string_view name() const override { return "SRF"; }
    int rank() const override { return 500; }
    // Marks the model as read from a solver's own source file.
    bool solver_source() const override { return true; }
    // The first line that is neither blank nor a comment decides. For example, "  2.0 \r" and
    // "points 12" are accepted, while "lon_deg,lat_deg" is not.
    bool recognises(std::string_view head) const override {
        while (!head.empty()) {
            const std::size_t end = head.find('\n');
            std::string_view line = head.substr(0, end);
            while (!line.empty() && blank(line.front())) line.remove_prefix(1);
            while (!line.empty() && blank(line.back())) line.remove_suffix(1);
            if (!line.empty() && line.front() != '#') {
                std::size_t word_end = 0;
                while (word_end < line.size() && !blank(line[word_end])) ++word_end;
                const std::string_view word = line.substr(0, word_end);
                if (same_word(word, "PLANE") || same_word(word, "POINTS")) return true;
                // A version followed by more words on its line is not accepted.
                return word_end == line.size() && version_text(word);
            }
            // A last line without '\n' ends the scan once it has been looked at.
            if (end == std::string_view::npos) break;
            head.remove_prefix(end + 1);
        }
        return false;
    }
    RuptureModel read(LineReader& lines, const ModelDefaults& defaults) const override {
        RuptureModel model;
        ModelBuilder builder(model, defaults);
        // The builder holds model by reference and fills it while read_srf runs. finish() then
        // checks and annotates it before it is returned.
        TextChunks chunks(bytes_of(lines), reading_threads);
        read_srf(chunks, builder);
        builder.finish();
        return model;
    }
};

// Registered during static initialisation, through the constant's initialiser.
const SrfModel reader;
const bool registered = register_model_reader(reader);

}  // namespace
}  // namespace exp_slipv
