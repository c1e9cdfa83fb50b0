// What the inspection tells: the figures, the findings and each reader's
// verdict, on the console and, with --report, in the "srf" section of the
// report file.
#pragma once

#include <string>
#include <vector>

#include "inspect/inspection.hpp"
#include "inspect/solver_reader.hpp"
#include "moment/moment_series.hpp"

namespace exp_slipv {

struct InspectFigures {
    std::string file;
    double rigidity_pa = 0.0;
    SrfFacts facts;
    SrfMoment moment;
    SrfLocation location;
    double mw = 0.0;
    double dt = 0.0;  // of the moment rate
    int dt_doublings = 0;  // of the first point's DT, to make it
    SeriesFigures series;
    MomentSpectrum spectrum_grid;  // the spectrum's corner and bin width (its values left out)
    // The moment column's last value: the integral of the straight lines
    // between samples, which a record that starts or ends on a jump makes
    // smaller than M0 by half a sample's rate times DT.
    double record_moment_nm = 0.0;
    std::vector<std::pair<const SolverReader*, Verdict>> verdicts;
};

std::vector<std::string> inspect_console_lines(const InspectFigures& figures);
std::string inspect_json(const InspectFigures& figures);

}  // namespace exp_slipv
