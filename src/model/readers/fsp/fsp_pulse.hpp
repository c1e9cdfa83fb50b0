// The pulse an FSP file means: its SVF read loosely, the command line's
// pulse where the SVF names none, and its time windows where the rows carry
// TW columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/readers/fsp/fsp_file.hpp"
#include "model/model_reader.hpp"

namespace exp_slipv {

struct FspPulse {
    const Shape* shape = nullptr;  // never null once chosen
    bool from_command_line = false;  // the SVF names no pulse, or --shape wins
    // A ModelDecision's text for the choice.
    std::string decision;
};

// The pulse of the file's SVF, or a ModelError at the SVF line naming what
// to give.
FspPulse choose_fsp_pulse(const FspHeader& header, const ModelDefaults& defaults);

// A rise time (or window length) as the chosen shape takes it.
ShapeValues fsp_rise_values(const Shape& shape, double rise);

// Time windows of a segment's rows: present only where they carry TW1 ...
// columns.
struct FspWindows {
    std::vector<std::size_t> slip_columns;  // TW1 .. TWn
    std::vector<std::optional<std::size_t>> rake_columns;  // rkTWk or rakeTWk
    double length_s = 0.0;  // each window's pulse
    double spacing_s = 0.0; // from one window's start to the next
    bool any() const { return slip_columns.size() > 1; }
};

// The windows of a segment; a ModelError at the line of LEN and SHF when
// the rows carry windows whose timing the header does not give.
FspWindows fsp_windows(const FspHeader& header, const FspSegment& segment);

}  // namespace exp_slipv
