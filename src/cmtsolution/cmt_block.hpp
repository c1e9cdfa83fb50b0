// The text of a CMTSOLUTION block: the PDE line, then twelve "label: value"
// lines, and for external source time functions a thirteenth naming the
// function's file.  No blank line: the solver counts lines.
#pragma once

#include <cstddef>
#include <string>

#include "cmtsolution/double_couple.hpp"
#include "numbers/date_time.hpp"

namespace exp_slipv {

// What the PDE line says of the event, the same in every block.
struct CmtEvent {
    DateTime origin;
    double lat_deg = 0.0, lon_deg = 0.0, depth_km = 0.0;  // the hypocentre
    double magnitude = 0.0;                               // Mw, for mb and Ms
    std::string name;                                     // a word
};

struct CmtBlock {
    std::size_t number = 1;  // from 1, in the event name
    double time_shift_s = 0.0, half_duration_s = 0.0;
    double lat_deg = 0.0, lon_deg = 0.0, depth_km = 0.0;
    HarvardTensor tensor;    // dyne cm
    std::string function;    // the 14th line's file name or "reuse"; empty: 13 lines
};

// "PDE 2015 09 16 22 54 32.86 -31.5700 -71.6700 22.40 8.3 8.3 us20003k7a\n"
std::string pde_line(const CmtEvent& event);
// The block, its PDE line given.
void append_block(std::string& out, const std::string& pde, const std::string& event_name, const CmtBlock& block);
// A word fit for the PDE line and event names: letters, digits, '_', '-'
// and '.', anything else as '_'; "event" for nothing.
std::string cmt_word(std::string_view text);

}  // namespace exp_slipv
