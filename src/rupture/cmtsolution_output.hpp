// The CMTSOLUTION lists of a rupture: the point sources and their event,
// the lists themselves, the function files beside them, and how faithful
// the solver's Gaussians are to the model's moment rate.
#pragma once

#include <string>
#include <vector>

#include "cmtsolution/cmt_block.hpp"
#include "cmtsolution/cmt_choices.hpp"
#include "cmtsolution/cmt_figures.hpp"
#include "cmtsolution/gaussian_rate.hpp"
#include "cmtsolution/point_source_layout.hpp"
#include "cmtsolution/point_sources.hpp"
#include "moment/moment_series.hpp"
#include "rupture/pulse_plan.hpp"
#include "rupture/rupture_hypocentre.hpp"

namespace exp_slipv {

inline constexpr const char* cmt_moment_rate_file_name = "Exp_Rupture_CMTSOLUTION_MomentRate.csv";
inline constexpr const char* cmt_spectrum_file_name = "Exp_Rupture_CMTSOLUTION_MomentRate_Amp.csv";

struct CmtPlan {
    std::vector<PointSource> sources;       // in the model's order
    std::vector<GaussianSource> gaussians;  // likewise
    std::string pde;                        // the PDE line, the same in every block
    std::string event_name;
    double dt = 0.0;
    CmtFigures figures;
};

// The sources, their event and the Gaussians the solver forms; `tag` is
// the model's name where it gives none of its own (the file's stem).
CmtPlan plan_cmtsolution(const RuptureModel& model, const PulsePlans& plans, const RuptureHypocentre& hypocentre,
                         const CmtChoices& choices, const std::string& model_path, int threads);

// Where a list goes: its unit and path, and those of the folder of its
// function files, replaced with the run's other files where it has them.
struct CmtListFiles {
    int unit = 0;
    std::string path;
    int folder_unit = 0;
    std::string folder;
};

// What a list is written from.
struct CmtInputs {
    const RuptureModel& model;
    const PulsePlans& plans;
    const CmtChoices& choices;
    int threads = 1;
};

// The list for a layout, and its function files where it has them.
void write_cmtsolution(const CmtListFiles& files, CmtPlan& plan, const PointSourceLayout& layout, const CmtInputs& in);

// Where the comparison goes: the moment rates' file and the spectra's.
struct CmtComparisonFiles {
    int rate_unit = 0;
    std::string rate_path;
    int spectrum_unit = 0;
    std::string spectrum_path;
};

// The solver's moment rate and spectrum beside the model's, and the bands
// where the spectra agree.
void compare_gaussians(const CmtComparisonFiles& files, CmtPlan& plan, const RuptureModel& model, const MomentRate& rate,
                       const MomentSpectrum& spectrum, int threads);

// The console lines, each begun with a blank, and the report's section.
std::vector<std::string> cmtsolution_console_lines(const CmtFigures& figures);

}  // namespace exp_slipv
