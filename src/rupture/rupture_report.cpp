/*
 * Gathers a rupture's figures from the read model, its pulse plans, moment figures and spectrum,
 * and writes them as console lines or as a JSON report. rupture_figures fills most of
 * RuptureFigures but leaves the hypocentre, reader moments, warnings and CMTSOLUTION figures at
 * their defaults. The console lines and the JSON read the same structure. The console stops after
 * the extent when no subfault has slip, while the JSON still writes every field.
 */
#include "rupture/rupture_report.hpp"

#include "rupture/cmtsolution_output.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "wording/figure_text.hpp"
#include "wording/corner_text.hpp"
#include "wording/release_text.hpp"

namespace exp_slipv {

namespace {

// Points to a subfault's source line as file:line.
std::string at_line(const RuptureFigures& f, std::int64_t line) { return f.model_file + ":" + std::to_string(line); }

}  // namespace

double reader_moment(const RuptureModel& model, double rigidity_pa) {
    double moment = 0.0;
    // The one modulus stands for every subfault, so any rigidity the model gives per subfault
    // plays no part here.
    for (const Subfault& s : model.subfaults) moment += s.area_m2 * s.along_m() * rigidity_pa;
    return moment;
}

RuptureFigures rupture_figures(const RuptureModel& model, const PulsePlans& plans, const MomentFigures& moment,
                               const MomentSpectrum& spectrum) {
    RuptureFigures f;
    f.model_file = model.file;
    f.model_format = model.format;
    f.rigidity_source = model.rigidity_source;
    f.decisions = model.decisions;
    f.stated_moment_nm = model.stated_moment_nm;
    f.stated_mw = model.stated_mw;
    f.subfaults = model.subfaults.size();
    f.segments = model.segments.size();
    f.dt = plans.dt();
    f.moment = moment;
    // band_tolerance and band_floor set how closely the sampled spectrum must follow the closed
    // form; the floor is also written to the JSON.
    f.band_hz = agreement_band(spectrum, band_tolerance, band_floor);
    f.spectrum_grid.df = spectrum.df;
    f.spectrum_grid.corner_hz = spectrum.corner_hz;
    bool first = true;
    // The extent spans every subfault, with slip or without.
    for (const Subfault& s : model.subfaults) f.extent.add({s.lon_deg, s.lat_deg, s.depth_km});
    for (const Subfault& s : model.subfaults) {
        // The negated test also skips a NaN slip, so only positive slip is counted and compared.
        if (!(s.slip_m > 0.0)) continue;
        ++f.with_slip;
        const PulsePlan& plan = plans.of(*s.source);
        if (first || plan.rise_time_95 < f.shortest_rise_s) {
            f.shortest_rise_s = plan.rise_time_95;
            f.shortest_line = s.line;
        }
        if (first || plan.correction > f.largest_correction) {
            f.largest_correction = plan.correction;
            f.correction_line = s.line;
        }
        first = false;
    }
    return f;
}

namespace {

// Magnitudes agree where they differ by no more than this.
constexpr double mw_agreement = 0.01;
// A stated Mw is taken to come from a form of the stated Mo within this.
constexpr double mw_form_match = 0.005;  // a stated Mw rounded to two decimals

// Which form of the model's own Mo its Mw is, where one is.
std::string stated_mw_form(const RuptureFigures& f) {
    // Without a stated moment, no form can be matched. The two forms always differ by a thirtieth
    // of a magnitude: for Mo = 1e20 N m they give 7.300 and about 7.267. A stated Mw can therefore
    // match at most one of them within 0.005, and the dyne-cm form is tried first.
    if (!(f.stated_moment_nm > 0.0)) return {};
    if (std::fabs(moment_magnitude_dyne_cm(f.stated_moment_nm) - f.stated_mw) <= mw_form_match)
        return "2/3 log10 Mo - 10.7 with Mo in dyne cm";
    if (std::fabs(moment_magnitude(f.stated_moment_nm) - f.stated_mw) <= mw_form_match) return "2/3 (log10 Mo - 9.1) with Mo in N m";
    return {};
}

// The model's Mw beside the computed one; where they differ, the form
// each takes, so that a reader can tell a constant from a moment.
std::string stated_mw_line(const RuptureFigures& f) {
    std::string line = " Mw stated by the model = " + figure_text(f.stated_mw);
    // A stated Mw within 0.01 of the computed one is shown bare; only a disagreement gets its form
    // explained.
    if (std::fabs(f.stated_mw - f.moment.mw) <= mw_agreement) return line;
    const std::string form = stated_mw_form(f);
    line += form.empty() ? ", from neither common form of its Mo" : ", its Mo as " + form;
    return line + "; the Mw above is 2/3 (log10 M0 - 9.1) with M0 in N m";
}

}  // namespace

std::vector<std::string> rupture_console_lines(const RuptureFigures& f) {
    std::vector<std::string> lines;
    lines.push_back(" M0 (N m) = " + figure_text(f.moment.total_nm));
    // Zero moment gives no magnitude, so the line says so instead of printing one.
    lines.push_back(" Mw = " + (f.moment.total_nm > 0.0 ? figure_text(f.moment.mw) : std::string("none (no slip)")));
    if (f.stated_mw > 0.0) lines.push_back(stated_mw_line(f));
    // Published headers are rounded and sometimes disagree: a figure.
    if (f.stated_moment_nm > 0.0)
        lines.push_back(" M0 stated by the model (N m) = " + figure_text(f.stated_moment_nm) + ", computed/stated = " +
                        figure_text(f.moment.total_nm / f.stated_moment_nm));
    // The ratio to the model's moment is added only when that moment is positive, which avoids a
    // division by zero.
    for (const RuptureFigures::ReaderMoment& r : f.reader_moments)
        lines.push_back(" " + r.reader + " takes mu = " + figure_text(r.rigidity_pa / 1e9) +
                        " GPa whatever the medium: the M0 it computes (N m) = " + figure_text(r.moment_nm) +
                        (f.moment.total_nm > 0.0 ? ", over the model's = " + figure_text(r.moment_nm / f.moment.total_nm)
                                                 : std::string()));
    const RuptureHypocentre& h = f.hypocentre;
    lines.push_back(hypocentre_line({h.lon_deg, h.lat_deg, h.depth_km},
                                    h.stated ? h.source : "the earliest subfault, at " + at_line(f, h.line)));
    if (f.extent.any) lines.push_back(extent_line(f.extent, "subfaults"));
    // Without slip, the timing, spectrum and pulse figures are left off, since the pulse figures
    // were never set and hold zeros.
    if (f.with_slip == 0) return lines;
    lines.push_back(" Duration (s) = " + figure_text(f.moment.end_s - f.moment.first_onset_s) + ", from " +
                    figure_text(f.moment.first_onset_s) + " to " + figure_text(f.moment.end_s));
    lines.push_back(release_line(f.moment.series));
    lines.push_back(" Centroid time (s) = " + figure_text(f.moment.centroid_time_s));
    lines.push_back(" Peak moment rate (N m/s) = " + figure_text(f.moment.peak_rate) + " at t (s) = " +
                    figure_text(f.moment.peak_time_s));
    // No bin at all: the samples' sum already misses the moment by 1 %.
    lines.push_back(" Sampled spectrum within 1 % of the closed form up to (Hz) = " +
                    (f.band_hz != no_band ? figure_text(f.band_hz) : std::string("none, not even at 0 Hz")));
    lines.push_back(corner_line(f.spectrum_grid, "the closed-form spectrum"));
    // The sample count is the rise time over dt, so 0.5 s at a dt of 0.01 s gives 50.
    lines.push_back(" Shortest pulse, 95 % of its slip in (s) = " + figure_text(f.shortest_rise_s) + " = " +
                    figure_text(f.shortest_rise_s / f.dt) + " samples, at " + at_line(f, f.shortest_line));
    lines.push_back(" Largest sampling correction |dt sum/slip - 1| = " + figure_text(f.largest_correction) + ", at " +
                    at_line(f, f.correction_line));
    if (f.cmtsolution)
        for (std::string& line : cmtsolution_console_lines(*f.cmtsolution)) lines.push_back(std::move(line));
    return lines;
}

namespace {

nlohmann::ordered_json hypocentre_object(const RuptureHypocentre& h) {
    nlohmann::ordered_json j = {{"from", h.stated ? "the model" : "the earliest subfault"},
                                {"segment", h.segment},
                                {"along_strike_km", h.along_strike_km},
                                {"down_dip_km", h.down_dip_km},
                                {"off_plane_km", h.off_plane_km},
                                {"lon_deg", h.lon_deg},
                                {"lat_deg", h.lat_deg},
                                {"depth_km", h.depth_km}};
    // Only the earliest-subfault case sets a positive line, so a stated hypocentre gets no line
    // entry.
    if (h.line > 0) j["line"] = h.line;
    return j;
}

}  // namespace

std::string hypocentre_json(const RuptureHypocentre& hypocentre) { return hypocentre_object(hypocentre).dump(); }

std::string rupture_json(const RuptureFigures& f) {
    using nlohmann::ordered_json;
    // Non-finite numbers have no JSON form, so they become null.
    const auto finite_or_null = [](double v) { return std::isfinite(v) ? ordered_json(v) : ordered_json(nullptr); };
    ordered_json r;
    r["model"] = f.model_file;
    r["model_format"] = f.model_format;
    r["rigidity_from"] = f.rigidity_source;
    ordered_json decisions = ordered_json::array();
    for (const ModelDecision& d : f.decisions) decisions.push_back({{"line", d.line}, {"topic", d.topic}, {"text", d.text}});
    r["read_as"] = decisions;
    r["warnings"] = f.warnings;
    r["subfaults"] = f.subfaults;
    r["subfaults_with_slip"] = f.with_slip;
    r["segments"] = f.segments;
    r["dt_s"] = f.dt;
    r["moment_Nm"] = f.moment.total_nm;
    // Stated values enter only when the header gave them, 0 meaning none. A stated Mw that matches
    // neither form gets a null form rather than no key.
    if (f.stated_mw > 0.0) {
        r["stated_mw"] = f.stated_mw;
        const std::string form = stated_mw_form(f);
        r["stated_mw_form"] = form.empty() ? ordered_json(nullptr) : ordered_json(form);
    }
    if (f.stated_moment_nm > 0.0) {
        r["stated_moment_Nm"] = f.stated_moment_nm;
        r["moment_over_stated"] = f.moment.total_nm / f.stated_moment_nm;
    }
    if (!f.reader_moments.empty()) {
        ordered_json readers = ordered_json::array();
        for (const RuptureFigures::ReaderMoment& m : f.reader_moments)
            readers.push_back({{"reader", m.reader},
                               {"rigidity_Pa", m.rigidity_pa},
                               {"moment_Nm", m.moment_nm},
                               {"over_model", f.moment.total_nm > 0.0 ? ordered_json(m.moment_nm / f.moment.total_nm) : ordered_json(nullptr)}});
        r["reader_moments"] = readers;
    }
    // Zero moment is turned into NaN so that mw comes out as null.
    r["mw"] = finite_or_null(f.moment.total_nm > 0.0 ? f.moment.mw : NAN);
    // Unlike the console, the JSON writes the timing and pulse fields even when no subfault has
    // slip.
    r["first_onset_s"] = f.moment.first_onset_s;
    r["end_s"] = f.moment.end_s;
    r["duration_s"] = f.moment.end_s - f.moment.first_onset_s;
    r["release_5_percent_s"] = f.moment.series.release_start_s;
    r["release_95_percent_s"] = f.moment.series.release_end_s;
    r["centroid_time_s"] = f.moment.centroid_time_s;
    r["peak_moment_rate_Nm_per_s"] = f.moment.peak_rate;
    r["peak_time_s"] = f.moment.peak_time_s;
    r["band_within_1_percent_hz"] = f.band_hz != no_band ? ordered_json(f.band_hz) : ordered_json(nullptr);
    r["band_floor_relative"] = band_floor;
    r["corner_frequency_hz"] = f.spectrum_grid.corner_hz > 0.0 ? ordered_json(f.spectrum_grid.corner_hz) : ordered_json(nullptr);
    r["spectrum_bin_hz"] = f.spectrum_grid.df;
    r["hypocentre"] = hypocentre_object(f.hypocentre);
    r["extent"] = {{"lon_deg", {f.extent.low.lon_deg, f.extent.high.lon_deg}},
                   {"lat_deg", {f.extent.low.lat_deg, f.extent.high.lat_deg}},
                   {"depth_km", {f.extent.low.depth_km, f.extent.high.depth_km}}};
    r["shortest_pulse"] = {{"rise_time_95_s", f.shortest_rise_s},
                           {"samples", f.shortest_rise_s / f.dt},
                           {"line", f.shortest_line}};
    r["largest_sampling_correction"] = {{"value", f.largest_correction}, {"line", f.correction_line}};
    if (f.cmtsolution) {
        const CmtFigures& c = *f.cmtsolution;
        // A negative band stands for none and becomes null.
        const auto band = [](double hz) { return hz >= 0.0 ? ordered_json(hz) : ordered_json(nullptr); };
        ordered_json j;
        j["sources"] = c.sources;
        j["subfaults_as_several_sources"] = c.split_subfaults;
        j["sources_scalar_moment_sum_Nm"] = c.scalar_moment_sum_nm;
        j["origin"] = c.origin;
        j["origin_from"] = c.origin_source;
        j["solver_dt_s"] = c.solver_dt;
        // With no half duration widened, the first line and least value have no meaning and are
        // written as null.
        j["half_durations_under_5_dt"] = {{"count", c.widened},
                                          {"first_line", c.widened > 0 ? ordered_json(c.widened_first_line) : ordered_json(nullptr)},
                                          {"least_s", c.widened > 0 ? ordered_json(c.least_half_duration_s) : ordered_json(nullptr)}};
        j["gaussians_within_1_percent_hz"] = band(c.band_1_percent_hz);
        j["gaussians_within_10_percent_hz"] = band(c.band_10_percent_hz);
        // Function-file details appear only when c.functions is set.
        if (c.functions)
            j["functions"] = {{"path", c.function_path},
                              {"files", c.function_files},
                              {"reused", c.reused},
                              {"largest_onset_rounding_s", c.largest_rounding_s},
                              {"values", c.values},
                              {"values_needed", c.values_needed}};
        r["cmtsolution"] = j;
    }
    ordered_json root;
    root["rupture"] = r;
    // Indented by two spaces, ended with a newline, under the single key "rupture".
    return root.dump(2) + "\n";
}

}  // namespace exp_slipv
