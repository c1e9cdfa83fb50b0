/*
 * Builds a RuptureModel from an FspFile that has already been read, one Subfault per row. build
 * runs fixed steps: it checks the subfault counts, chooses the pulse, plans each segment's
 * geometry and windows, and decides whether the TRUP values are onsets. It then records the
 * position and hypocentre decisions and makes each subfault, setting its place, slip, onset,
 * medium and pulse. Onsets the rows lack are filled only after every subfault exists, because the
 * fallback rupture velocity reads the subfaults' vs. Every onset is then shifted so that the
 * earliest is 0. Builder holds the shared state: geometry and windows by segment, the slip and
 * medium tallies, and a cache of delayed pulses shared between subfaults.
 */
#include "model/readers/fsp/fsp_model.hpp"

#include "model/readers/fsp/fsp_event.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "model/readers/fsp/fsp_geometry.hpp"
#include "model/readers/fsp/fsp_medium.hpp"
#include "model/readers/fsp/fsp_pulse.hpp"
#include "model/readers/fsp/fsp_slip.hpp"
#include "model/model_error.hpp"
#include "source/windowed_source.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

using std::numbers::pi;

// This is the length of one degree of arc on a sphere of radius 6371 km, about 111.19 km.
constexpr double km_per_degree = pi * 6371.0 / 180.0;
constexpr double m_per_km = 1000.0;
constexpr double rupture_vs_fraction = 0.8;

// Unlike given_above_zero, a zero here stays a value; only sentinels and absence become nothing.
std::optional<double> given(std::optional<double> v) {
    if (!v || fsp_sentinel(*v)) return std::nullopt;
    return v;
}
// Where 0 cannot be meant (a length, a time, a velocity, a moment).
std::optional<double> given_above_zero(std::optional<double> v) {
    if (!v || fsp_sentinel(*v) || !(*v > 0.0)) return std::nullopt;
    return v;
}

// For example, 1 gives "1 time window" and 3 gives "3 time windows".
std::string plural(std::size_t n, std::string_view what) { return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s"); }

// Fewer rows than declared is always an error. More rows than declared is an error only when the
// file has more than one segment, so a lone segment's extra rows are accepted.
void check_count(const FspSegment& s, std::size_t k, std::size_t count, const FspHeader& h) {
    std::optional<long> declared = s.declared;
    // The global Nx and Nz describe the first segment.
    if (!declared && k == 0 && h.nx && h.nz && *h.nx * *h.nz <= 1e8) declared = static_cast<long>(*h.nx * *h.nz);
    // The error points at the last row read, or at the column line when the segment has no rows.
    const std::int64_t where = s.last_row_line > 0 ? s.last_row_line : s.column_line;
    if (s.columns.empty()) throw ModelError{s.line, "segment " + std::to_string(k + 1) + " has no column line"};
    if (declared && static_cast<long>(s.rows) < *declared)
        throw ModelError{where, "segment " + std::to_string(k + 1) + " declares " + std::to_string(*declared) + " subfaults and has " +
                                    std::to_string(s.rows) + ": the file is cut short"};
    if (declared && static_cast<long>(s.rows) > *declared && count > 1)
        throw ModelError{where, "segment " + std::to_string(k + 1) + " declares " + std::to_string(*declared) + " subfaults and has " +
                                    std::to_string(s.rows)};
}

class Builder {
public:
    Builder(const FspFile& f, const ModelDefaults& d) : f_(f), h_(f.header), d_(d), pulses_(d.pulse), medium_(f.header, d) {}

    RuptureModel build() {
        // The reader's own decisions come first in the model's list.
        model_.decisions = f_.decisions;
        // The counts are checked before any other work, so a file that is cut short stops here.
        for (std::size_t k = 0; k < f_.segments.size(); ++k) check_count(f_.segments[k], k, f_.segments.size(), h_);
        if (const auto mo = given_above_zero(h_.stated_moment)) model_.stated_moment_nm = *mo;
        if (const auto mw = given_above_zero(h_.stated_mw)) model_.stated_mw = *mw;
        pulse_ = choose_fsp_pulse(h_, d_);
        model_.decide(h_.svf_line, "pulse", pulse_.decision);
        plan_segments();
        plan_onsets();
        // The first segment's column line is where the medium's per-row decisions are placed.
        const std::int64_t columns = f_.segments.front().column_line;
        record_positions();
        record_hypocentre();
        // Subfaults follow the row order. Each one needs geometry_, windows_, pulse_ and
        // any_onset_, which are set above.
        for (std::size_t r = 0; r < f_.rows.size(); ++r) model_.subfaults.push_back(subfault(r));
        // Both records report counts, so they come after every row has been made.
        slips_.record(model_);
        medium_.record(model_, columns);
        // This must follow the subfaults: the fallback velocity reads their vs. finish_onsets then
        // sees the filled onsets too.
        onsets_from_hypocentre();
        finish_onsets();
        model_.option_pulses = pulses_.option_pulses();
        record_fsp_event(h_, model_);
        return std::move(model_);
    }

private:
    // Geometry and windows of each segment.
    void plan_segments() {
        bool any_windows = false, any_rise = false;
        for (std::size_t k = 0; k < f_.segments.size(); ++k) {
            const FspSegment& s = f_.segments[k];
            // geometry_ and windows_ are pushed in segment order, so index k is segment k.
            geometry_.push_back(segment_geometry(f_, k, model_));
            windows_.push_back(fsp_windows(h_, s));
            any_windows = any_windows || windows_.back().any();
            // A rise counts only where a row's RISE is positive and not a sentinel.
            if (const auto rise = s.column("RISE"))
                for (std::size_t r : rows_of(k)) any_rise = any_rise || given_above_zero(f_.rows[r][*rise]).has_value();
        }
        const std::int64_t timing = h_.window_timing_line > 0 ? h_.window_timing_line : h_.windows_line;
        if (any_windows) {
            // The first segment with windows stands for all of them in this decision.
            const FspWindows& w = *std::find_if(windows_.begin(), windows_.end(), [](const FspWindows& x) { return x.any(); });
            model_.decide(timing, "windows",
                          plural(w.slip_columns.size(), "time window") + " (TW columns), each a pulse of LEN = " + short_number(w.length_s) +
                              " s, " + short_number(w.spacing_s) + " s apart" +
                              (w.spacing_s == w.length_s && h_.window_shift.value_or(0.0) != w.length_s ? " (back to back)" : "") +
                              ", each with its share of the row's slip");
        } else if (h_.windows && *h_.windows > 1.0) {
            model_.decide(h_.windows_line, "windows",
                          "Ntw = " + short_number(*h_.windows) + ", LEN and SHF describe the inversion: the rows carry no TW "
                          "columns, so one pulse per row");
        }
        if (!any_windows) {
            if (any_rise)
                model_.decide(columns(), "pulse", "rise times from the RISE column" + std::string(given_above_zero(h_.av_rise) ? ", avTr where a row has none" : ""));
            else if (given_above_zero(h_.av_rise))
                model_.decide(h_.rupture_line, "pulse", "rise time avTr = " + short_number(*h_.av_rise) + " s for every subfault");
            else
                model_.decide(0, "pulse", "no rise time in the model: the command line's shape options");
        }
    }

    // This scans every row on each call.
    std::vector<std::size_t> rows_of(std::size_t segment) const {
        std::vector<std::size_t> list;
        for (std::size_t r = 0; r < f_.rows.size(); ++r)
            if (f_.row_segment[r] == segment) list.push_back(r);
        return list;
    }

    std::int64_t columns() const { return f_.segments.front().column_line; }

    // The column is looked up in the row's own segment. The number comes back as written,
    // sentinels included, and nothing is returned when that segment lacks the column.
    std::optional<double> cell(std::size_t r, std::string_view name) const {
        const std::optional<std::size_t> c = f_.segments[f_.row_segment[r]].column(name);
        if (!c) return std::nullopt;
        return f_.rows[r][*c];
    }

    // A column of zeros is "not applicable", unless it is a single
    // subfault's onset.
    void plan_onsets() {
        // Any TRUP that is not a sentinel and not zero makes every TRUP an onset. An all-zero
        // column is read as absent, and all onsets then come from the hypocentre; a single row's 0
        // still counts.
        for (std::size_t r = 0; r < f_.rows.size(); ++r)
            if (const auto v = cell(r, "TRUP"); v && !fsp_sentinel(*v) && (*v != 0.0 || f_.rows.size() == 1)) any_onset_ = true;
    }

    std::optional<Hypocentre> hypocentre() const {
        const auto lat = given(h_.hypo_lat), lon = given(h_.hypo_lon), depth = given(h_.hypo_depth);
        // All three values are needed. A depth of 0 is accepted, since given() keeps zero.
        if (!lat || !lon || !depth) return std::nullopt;
        return Hypocentre{*lon, *lat, *depth};
    }

    void record_positions() {
        switch (h_.row_points) {
            case FspRowPoints::top_centres:
                model_.decide(h_.row_points_line, "positions", "the rows are top-centres (as the file says): moved down dip by Dz/2 to the subfaults' centres");
                break;
            case FspRowPoints::centres:
                model_.decide(h_.row_points_line, "positions", "the rows are the subfaults' centres (as the file says)");
                break;
            case FspRowPoints::unstated:
                model_.decide(0, "positions", "the file does not say what its rows' coordinates are: read as the subfaults' centres");
                break;
        }
    }

    void record_hypocentre() {
        model_.hypocentre = hypocentre();
        if (model_.hypocentre)
            model_.decide(h_.hypo_line, "hypocentre", "the PLANE's hypocentre: the header's Loc (LAT, LON, DEP), on each segment's plane");
        else
            model_.decide(0, "hypocentre", "no hypocentre in the header's Loc line: each PLANE's hypocentre is its earliest subfault");
    }

    Subfault subfault(std::size_t r) {
        const std::size_t k = f_.row_segment[r];
        const FspSegment& s = f_.segments[k];
        const std::int64_t number = f_.row_lines[r];
        const auto need = [&](std::optional<double> v, const std::string& what) {
            if (!v) throw ModelError{number, "no " + what + " for this subfault"};
            return *v;
        };
        Subfault sub;
        sub.line = number;
        sub.segment = static_cast<int>(k) + 1;
        // The segment's value is preferred; a sentinel there falls back to the header's.
        sub.strike_deg = need(given(s.strike) ? given(s.strike) : given(h_.strike), "strike (the segment's STRIKE or the header's STRK)");
        sub.dip_deg = need(given(s.dip) ? given(s.dip) : given(h_.dip), "dip (the segment's DIP or the header's DIP)");
        // A NaN dip also fails this test.
        if (!(sub.dip_deg >= 0.0 && sub.dip_deg <= 90.0)) throw ModelError{number, "dip " + short_number(sub.dip_deg) + " outside 0 to 90"};
        const SegmentGeometry& g = geometry_[k];
        // Dz is passed so that top-centre rows can be moved to their centres.
        place(sub, need(cell(r, "LAT"), "LAT"), need(cell(r, "LON"), "LON"), need(cell(r, "Z"), "Z (depth)"), g.dz_km);
        // km² become m²: for example, 2 x 2 km gives 4e6 m².
        sub.area_m2 = g.dx_km * g.dz_km * 1e6;

        // The row's RAKE is preferred over the header's. Windowed rows may go without either,
        // since windowed() takes it as optional.
        const std::optional<double> rake = given(cell(r, "RAKE")) ? given(cell(r, "RAKE")) : given(h_.rake);
        const FspWindows& w = windows_[k];
        // windowed() receives the whole row so that it can read the TW columns.
        RowSlip slip = w.any() ? slips_.windowed(f_.rows[r], cell(r, "SLIP"), rake, w, number)
                               : slips_.single(need(cell(r, "SLIP"), "SLIP"), need(rake, "rake (RAKE or the header's)"), number);
        sub.slip_m = slip.slip_m;
        sub.rake_deg = slip.rake_deg;

        // The order matters: the medium needs depth, area and slip, and the pulse needs slip_m.
        onset(sub, r);
        medium_.apply(sub, cell(r, "SF_MOMENT"));
        pulse(sub, r, w, slip);
        return sub;
    }

    void place(Subfault& sub, double lat, double lon, double depth, double dz_km) const {
        // The row is moved down dip: depth grows by Dz/2 sin(dip), and the horizontal offset is
        // Dz/2 cos(dip) toward strike + 90 degrees. For example, Dz = 2 km at 30 degrees adds 0.5
        // km of depth and 0.866 km horizontally, all of it east for a strike of 0.
        if (h_.row_points == FspRowPoints::top_centres) {
            // Half the down-dip width along the dip direction, strike + 90 degrees.
            const double delta = sub.dip_deg * pi / 180.0, phi = sub.strike_deg * pi / 180.0;
            const double horizontal = dz_km / 2.0 * std::cos(delta);
            depth += dz_km / 2.0 * std::sin(delta);
            lat += -horizontal * std::sin(phi) / km_per_degree;
            // Latitude has already been moved, so the longitude scale uses the new latitude.
            lon += horizontal * std::cos(phi) / (km_per_degree * std::cos(lat * pi / 180.0));
        }
        // The check comes after the move; longitude is not checked.
        if (!(lat >= -90.0 && lat <= 90.0) || !(depth >= 0.0))
            throw ModelError{sub.line, "a position outside the earth (LAT " + short_number(lat) + ", Z " + short_number(depth) + " km)"};
        sub.lat_deg = lat;
        sub.lon_deg = lon;
        sub.depth_km = depth;
    }

    // The row's TRUP, else not known yet (NaN): from the hypocentre later.
    void onset(Subfault& sub, std::size_t r) const {
        const std::optional<double> trup = cell(r, "TRUP");
        // When any_onset_ is false, every row gets NaN, even where a TRUP of 0 is written.
        sub.onset_s = any_onset_ && trup && !fsp_sentinel(*trup) ? *trup : std::nan("");
    }

    static double distance_km(const Subfault& s, const Hypocentre& h) {
        const double north = (s.lat_deg - h.lat_deg) * km_per_degree;
        // remainder wraps the longitude difference into -180 to 180. For example, 179 against -179
        // gives -2 degrees, not 358. East is scaled by the hypocentre's latitude on a flat local
        // frame.
        const double east = std::remainder(s.lon_deg - h.lon_deg, 360.0) * km_per_degree * std::cos(h.lat_deg * pi / 180.0);
        const double down = s.depth_km - h.depth_km;
        return std::sqrt(north * north + east * east + down * down);
    }

    // Onsets the rows do not give: the distance to the hypocentre over a
    // rupture velocity, --rupture-velocity, else the header's avVr, else
    // 0.8 Vs at the hypocentre, as finite-fault practice commonly takes it.
    void onsets_from_hypocentre() {
        const auto pending = std::find_if(model_.subfaults.begin(), model_.subfaults.end(), [](const Subfault& s) { return std::isnan(s.onset_s); });
        if (pending == model_.subfaults.end()) return;
        const std::optional<Hypocentre> hypo = hypocentre();
        // The error points at the first subfault without an onset when some TRUP was given, else
        // at the column line.
        if (!hypo)
            throw ModelError{any_onset_ ? pending->line : columns(),
                             std::string(any_onset_ ? "no onset for this subfault (its TRUP is not given)" : "no onsets (no TRUP values)") +
                                 ", and no hypocentre in the header's Loc line to time the rupture from"};
        double velocity = 0.0;
        std::int64_t line = 0;
        std::string how;
        // The command-line value wins over the header's avVr, which wins over the vs fallback.
        if (d_.rupture_velocity_m_s > 0.0) {
            velocity = d_.rupture_velocity_m_s;
            how = " (--rupture-velocity)";
        } else if (const auto avvr = given_above_zero(h_.av_velocity_km_s)) {
            velocity = *avvr * m_per_km;
            line = h_.rupture_line;
            how = " (the header's avVr)";
        } else {
            // The nearest subfault is chosen by straight-line distance, and its vs comes from the
            // medium. For example, vs 3500 m/s gives 2800 m/s.
            const Subfault& nearest = *std::min_element(model_.subfaults.begin(), model_.subfaults.end(), [&](const Subfault& a, const Subfault& b) {
                return distance_km(a, *hypo) < distance_km(b, *hypo);
            });
            velocity = rupture_vs_fraction * nearest.vs_m_s;
            line = h_.rupture_line;
            how = " (no avVr: 0.8 Vs of the subfault nearest the hypocentre, line " + std::to_string(nearest.line) + "; --rupture-velocity to choose)";
        }
        // This catches a nearest vs of 0 or NaN, and an infinite velocity.
        if (!(velocity > 0.0) || !std::isfinite(velocity))
            throw ModelError{line, "no rupture velocity to time the rupture from: give --rupture-velocity"};
        std::size_t count = 0;
        for (Subfault& s : model_.subfaults)
            if (std::isnan(s.onset_s)) {
                // For example, 14 km at 2800 m/s gives 5 s.
                s.onset_s = distance_km(s, *hypo) * m_per_km / velocity;
                ++count;
            }
        model_.decide(line, "onsets", (any_onset_ ? plural(count, "subfault") + " without TRUP: " : std::string()) +
                                          "onsets: distance to the hypocentre / " + short_number(velocity) + " m/s" + how);
    }

    // Negative onsets (rupture times before the origin the authors chose)
    // move every onset by the same amount: the earliest becomes 0.
    void finish_onsets() {
        const auto earliest = std::min_element(model_.subfaults.begin(), model_.subfaults.end(),
                                               [](const Subfault& a, const Subfault& b) { return a.onset_s < b.onset_s; });
        // Nothing changes when no onset is negative.
        if (earliest->onset_s >= 0.0) return;
        const double shift = -earliest->onset_s;
        std::size_t negative = 0;
        for (Subfault& s : model_.subfaults) {
            // Negative onsets are counted before the shift. For example, -2, 0 and 3 shift by 2 to
            // 0, 2 and 5, with one negative.
            negative += s.onset_s < 0.0;
            s.onset_s += shift;
        }
        model_.decide(earliest->line, "onsets", plural(negative, "negative TRUP") + " (the earliest " + short_number(-shift) +
                                                  " s): every onset moved by +" + short_number(shift) + " s, so that the earliest is 0");
    }

    void pulse(Subfault& sub, std::size_t r, const FspWindows& w, const RowSlip& slip) {
        const std::optional<double> row_rise = given_above_zero(cell(r, "RISE"));
        // The rise time is the window length when there are windows, else the row's RISE, else
        // avTr. With none of these, values stay empty and the pulse maker uses the command line's
        // options.
        const std::optional<double> rise = w.any() ? std::optional<double>(w.length_s) : row_rise ? row_rise : given_above_zero(h_.av_rise);
        ShapeValues values;
        if (rise) values = fsp_rise_values(*pulse_.shape, *rise);
        MadeSource made = pulses_.make(pulse_.shape, values);
        if (const Refusal* refusal = std::get_if<Refusal>(&made)) {
            // The SVF's shape with no time scale from the file: the user gives it.
            if (!rise && !pulse_.from_command_line)
                throw ModelError{h_.svf_line, "SVF '" + h_.svf + "' is the " + std::string(pulse_.shape->name()) +
                                                  ", and the file gives no rise time (no RISE, no avTr): give --shape=" +
                                                  std::string(pulse_.shape->name()) + " with its options (" + refusal->reason + ")"};
            throw ModelError{sub.line, "the pulse: " + refusal->reason};
        }
        std::shared_ptr<const Source> one = std::get<std::shared_ptr<const Source>>(std::move(made));
        // With no windows or zero slip, the single pulse is the whole source and no directions are
        // added.
        if (!w.any() || !(sub.slip_m > 0.0)) {
            sub.source = std::move(one);
            return;
        }
        // The windowed source combines copies of the pulse, weighted by the slip's window shares
        // and spaced by spacing_s. Each window also gets a direction entry with its own along and
        // across slip.
        sub.source = std::make_shared<const WindowedSource>(one, slip.weights, w.spacing_s);
        for (std::size_t k = 0; k < slip.along_m.size(); ++k)
            sub.directions.push_back({delayed(one, k, w.spacing_s), slip.along_m[k], slip.across_m[k]});
    }

    // The pulse delayed to window k: shared by every subfault that has it.
    std::shared_ptr<const Source> delayed(const std::shared_ptr<const Source>& pulse, std::size_t k, double spacing) {
        // The key is the pulse, the window and the spacing. The map entry starts empty on first
        // lookup and is filled once. For example, k = 2 gives the weights {0, 0, 1}: the pulse
        // alone, in the window two spacings on.
        auto& made = delayed_[{pulse.get(), k, spacing}];
        if (!made) {
            std::vector<double> weights(k + 1, 0.0);
            weights[k] = 1.0;
            made = std::make_shared<const WindowedSource>(pulse, std::move(weights), spacing);
        }
        return made;
    }

    const FspFile& f_;
    const FspHeader& h_;
    const ModelDefaults& d_;
    PulseMaker pulses_;
    FspMedium medium_;
    FspSlips slips_;
    FspPulse pulse_;
    RuptureModel model_;
    std::vector<SegmentGeometry> geometry_;
    std::vector<FspWindows> windows_;
    bool any_onset_ = false;
    std::map<std::tuple<const Source*, std::size_t, double>, std::shared_ptr<const Source>> delayed_;
};

}  // namespace

// build moves the model out, so each Builder is used for one build only.
RuptureModel build_fsp_model(const FspFile& file, const ModelDefaults& defaults) { return Builder(file, defaults).build(); }

}  // namespace exp_slipv
