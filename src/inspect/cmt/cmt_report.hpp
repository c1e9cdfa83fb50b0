// What the inspection of a CMTSOLUTION list tells: its layout and event,
// M0 and Mw, the sources' extent and times, the moment rate the solver
// forms, the findings and each reader's verdict; on the console and, with
// --report, in the "cmtsolution" section of the report file.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "inspect/cmt/cmt_reader.hpp"
#include "moment/moment_series.hpp"
#include "wording/location_text.hpp"

namespace exp_slipv {

struct CmtInspectFigures {
    std::string file;
    TensorConvention convention = TensorConvention::harvard;
    double solver_dt = 0.0;  // --dt, 0 where not given
    std::uint64_t sources = 0, usable = 0;
    double moment_nm = 0.0;
    // Sources that share a place (a subfault written as one source per
    // slip direction or window): how many places hold more than one, and
    // the moment of each place's tensors summed, which is mu A |slip| of
    // the subfault where the list stands for a model.
    std::uint64_t shared_places = 0;
    double summed_by_place_nm = 0.0;
    PointsExtent extent;
    double earliest_shift_s = 0.0, latest_shift_s = 0.0;
    double least_half_s = 0.0, most_half_s = 0.0;
    bool rate_from_files = false;  // else the Gaussians
    double rate_dt = 0.0;
    SeriesFigures series;
    MomentSpectrum spectrum_grid;  // the corner and bin width (its values left out)
    std::vector<std::pair<const CmtReader*, Verdict>> verdicts;
};

std::vector<std::string> cmt_inspect_console_lines(const CmtInspectFigures& figures, const CmtList& list,
                                                   const FunctionFiles& functions);
std::string cmt_inspect_json(const CmtInspectFigures& figures, const CmtList& list, const FunctionFiles& functions);

}  // namespace exp_slipv
