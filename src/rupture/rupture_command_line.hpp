// The rupture mode's command line: exp-slipv rupture [OPTION]... MODEL.
#pragma once

#include <string>
#include <vector>

#include "model/model_reader.hpp"
#include "command_line/option_parsing.hpp"
#include "cmtsolution/cmt_choices.hpp"
#include "cmtsolution/point_source_layout.hpp"
#include "srf/srf_layout.hpp"

namespace exp_slipv {

inline constexpr double default_rupture_dt = 0.01;    // s
inline constexpr double min_rupture_velocity = 1.0;    // m/s
inline constexpr double max_rupture_velocity = 1.0e5;

struct RuptureOptions {
    double dt = default_rupture_dt;
    bool dt_given = false;  // an SRF's own DT stands unless --dt is given
    ModelDefaults defaults;
    std::vector<const SrfLayout*> layouts;  // in the order given, each once
    std::vector<const PointSourceLayout*> point_layouts;  // likewise
    CmtChoices cmt;
    std::string projection;                 // the mesh's, for files in its coordinates
    bool shift_onsets = false;              // their earliest onset moved to 0
    std::string output_dir;                 // empty: the current directory
    bool report = false;
    int threads = 1;
    std::string model_path;
    std::string command;  // the command line as typed, for the provenance lines
};

using RuptureCommandLine = ModeCommandLine<RuptureOptions>;

// argv[0] is the mode's word, "rupture".
RuptureCommandLine parse_rupture_command_line(int argc, char** argv);
std::string rupture_help_text();

}  // namespace exp_slipv
