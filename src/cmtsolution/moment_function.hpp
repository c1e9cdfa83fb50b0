// A source's normalised moment function on a solver's grid, as an external
// source time function file holds it: one value a line, value i at time
// i dt after the grid's start; 0 until the source's onset, then the slip
// of its pulses, integrated exactly by their closed forms, and exactly 1
// from the end of its pulses' records on, as the SRF's samples end.
#pragma once

#include <cstdint>
#include <string>

#include "cmtsolution/point_sources.hpp"

namespace exp_slipv {

struct FunctionTiming {
    double onset_s = 0.0;  // after the grid's start
    double end_s = 0.0;    // of its pulses' records, after the onset
};


// The values it needs: up to the first at which it is 1.
std::int64_t function_values_needed(const FunctionTiming& timing, double dt);
// Its `count` values, one a line.
void append_function(std::string& out, const PointSource& source, const FunctionTiming& timing, double dt, std::int64_t count);

}  // namespace exp_slipv
