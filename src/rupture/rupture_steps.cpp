#include "rupture/rupture_steps.hpp"

#include <algorithm>
#include <cmath>

#include "model/model_error.hpp"
#include "model/plausibility.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// The step of the samples: --dt where given, else an SRF's own DT (its
// samples carried as written), else the default.  Samples resampled to a
// step of their own are said.
double sampling_step(const RuptureOptions& o, RuptureModel& model) {
    if (model.recorded_dt == 0.0) return o.dt;
    const bool one_dt = model.recorded_dt_differs_at == 0;
    if (!o.dt_given && !one_dt)
        throw ModelError{model.recorded_dt_differs_at, "a DT other than the first point's " + short_number(model.recorded_dt) +
                                                           " s: give --dt to resample every point to one step"};
    if (!o.dt_given || (o.dt == model.recorded_dt && one_dt)) {
        model.decide(0, "pulse", "the samples carried over as written, at their DT " + short_number(model.recorded_dt) + " s");
        return model.recorded_dt;
    }
    model.decide(0, "pulse", "the samples resampled from DT " + short_number(model.recorded_dt) + " s" +
                                 (one_dt ? "" : " (and others)") + " to --dt " + short_number(o.dt) +
                                 " s, on the straight lines between them");
    return o.dt;
}

// A layout whose reader cannot take slip across the rake is refused for a
// model that has it, before any file is written.
void check_layouts_take_slip(const RuptureOptions& o, const RuptureModel& model) {
    const auto two = std::find_if(model.subfaults.begin(), model.subfaults.end(), [](const Subfault& s) { return !s.directions.empty(); });
    if (two == model.subfaults.end()) return;
    for (const SrfLayout* layout : o.layouts)
        if (!layout->takes_across)
            throw ModelError{two->line, "slip in two directions (" + model.two_directions + ") cannot go to --export=" +
                                            std::string(layout->name) + ": " + std::string(layout->across_problem) +
                                            "; srf and srf-seissol carry it"};
}

// --shift-onsets, on record: the files in mesh coordinates begin at 0.
void decide_onset_shift(RuptureModel& model) {
    if (model.subfaults.empty()) return;
    const auto earliest = std::min_element(model.subfaults.begin(), model.subfaults.end(),
                                           [](const Subfault& a, const Subfault& b) { return a.onset_s < b.onset_s; });
    // Where the earliest is already 0 nothing moves, and nothing is said.
    if (earliest->onset_s == 0.0) return;
    const bool earlier = earliest->onset_s > 0.0;
    model.decide(0, "onsets", "the NRF's onsets moved " + short_number(std::fabs(earliest->onset_s)) +
                                  (earlier ? " s earlier" : " s later") + ", so that the earliest is 0 (--shift-onsets)");
}

}  // namespace

PlannedRupture plan_rupture(const RuptureOptions& o) {
    PlannedRupture r;
    r.model = read_model(o.model_path, o.defaults);
    r.dt = sampling_step(o, r.model);
    r.plans.emplace(r.model, r.dt, o.threads);
    check_moment_rate_extent(r.model, *r.plans);
    check_layouts_take_slip(o, r.model);
    if (o.shift_onsets) decide_onset_shift(r.model);
    for (const Implausible& item : implausible_values(r.model)) r.warnings.push_back(implausible_text(o.model_path, item));
    r.segments = lay_out_segments(r.model);
    r.hypocentre = rupture_hypocentre(r.model, r.segments);
    return r;
}

RuptureFigures rupture_report_figures(const RuptureOptions& o, const PlannedRupture& rupture, const MomentFigures& moment,
                                      const MomentSpectrum& spectrum) {
    RuptureFigures figures = rupture_figures(rupture.model, *rupture.plans, moment, spectrum);
    figures.warnings = rupture.warnings;
    figures.hypocentre = rupture.hypocentre;
    for (const SrfLayout* layout : o.layouts)
        if (layout->reader_rigidity_pa > 0.0)
            figures.reader_moments.push_back({std::string(layout->reader), layout->reader_rigidity_pa,
                                              reader_moment(rupture.model, layout->reader_rigidity_pa)});
    return figures;
}

}  // namespace exp_slipv
