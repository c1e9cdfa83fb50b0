// A rupture as point sources for a list of CMTSOLUTION blocks: one a
// subfault with slip, in the model's order; a subfault whose slip along
// and across the rake follow different time functions is two, one per
// direction, at the same place; one whose time windows slip both ways
// along a direction is a source a window, along each window's slip.
#pragma once

#include <cstddef>
#include <vector>

#include "model/subfault.hpp"

namespace exp_slipv {

// A pulse's share of a source's slip-rate function.
struct PulseTerm {
    const Source* pulse = nullptr;  // of unit area, from the subfault's onset
    double weight = 1.0;            // the terms' weights sum to 1
};

struct PointSource {
    std::size_t subfault = 0;  // its index in the model
    double rake_deg = 0.0;     // the direction of its slip
    double moment_nm = 0.0;    // mu A times its slip, > 0
    std::vector<PulseTerm> terms;
    TimeSpread spread;         // of sum w v, from the onset

    double onset_s(const RuptureModel& model) const { return model.subfaults[subfault].onset_s; }
};

// The sources and their pulses' spreads, each distinct pulse's worked out
// once, on `threads` threads.
std::vector<PointSource> point_sources(const RuptureModel& model, int threads);

// The slip, from 0 to 1, of a source's function at t after its onset.
double source_slip(const PointSource& source, double t);

}  // namespace exp_slipv
