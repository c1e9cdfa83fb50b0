// The event an FSP header names: its origin from the Event line's date
// (ISO with or without a time, as the USGS writes it, or MM/DD/YYYY, as
// SRCMOD does) and its tag.
#pragma once

#include "model/readers/fsp/fsp_file.hpp"

namespace exp_slipv {

void record_fsp_event(const FspHeader& header, RuptureModel& model);

}  // namespace exp_slipv
