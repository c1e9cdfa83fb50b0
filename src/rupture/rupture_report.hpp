// The rupture's figures: on the console and, with --report, in the
// "rupture" section of the report file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <optional>

#include "cmtsolution/cmt_figures.hpp"
#include "model/subfault.hpp"
#include "rupture/moment_rate.hpp"
#include "rupture/pulse_plan.hpp"
#include "rupture/rupture_hypocentre.hpp"
#include "wording/location_text.hpp"

namespace exp_slipv {

struct RuptureFigures {
    std::string model_file;
    double stated_moment_nm = 0.0;  // the model header's Mo, 0 for none
    double stated_mw = 0.0;         // the model header's Mw, 0 for none
    std::size_t subfaults = 0, with_slip = 0, segments = 0;
    double dt = 0.0;
    MomentFigures moment;
    double band_hz = 0.0;  // the sampled spectrum within 1 % of the closed form up to here
    MomentSpectrum spectrum_grid;  // the spectrum's corner and bin width (its values left out)
    // The pulse with the shortest time to 95 % of its slip, and where.
    double shortest_rise_s = 0.0;
    std::int64_t shortest_line = 0;
    // The largest |dt sum v - 1| before the samples were scaled, and where.
    double largest_correction = 0.0;
    std::int64_t correction_line = 0;
    // How the model's file was read.
    std::string model_format;
    std::string rigidity_source;
    std::vector<ModelDecision> decisions;
    // Readers that take a modulus of their own: the moment each computes.
    struct ReaderMoment {
        std::string reader;
        double rigidity_pa = 0.0;
        double moment_nm = 0.0;
    };
    std::vector<ReaderMoment> reader_moments;
    // Values the model seldom means, as the run warned of them.
    std::vector<std::string> warnings;
    // Where the rupture starts, on its segment's plane.
    RuptureHypocentre hypocentre;
    PointsExtent extent;  // of the subfaults' centres
    // Where CMTSOLUTION lists were written.
    std::optional<CmtFigures> cmtsolution;
};

// The moment a reader with its own modulus computes from the written file:
// the sum of AREA x SLIP1 x its modulus.
double reader_moment(const RuptureModel& model, double rigidity_pa);

RuptureFigures rupture_figures(const RuptureModel& model, const PulsePlans& plans, const MomentFigures& moment,
                               const MomentSpectrum& spectrum);

// The console lines, each begun with a blank.
std::vector<std::string> rupture_console_lines(const RuptureFigures& figures);
// Where the rupture starts, as the report gives it: {"from": ..., ...}.
std::string hypocentre_json(const RuptureHypocentre& hypocentre);
// The report file's text: {"rupture": {...}}.
std::string rupture_json(const RuptureFigures& figures);

}  // namespace exp_slipv
