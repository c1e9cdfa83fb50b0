// The SRF layouts the rupture mode writes: one per reader, since no single
// layout is read correctly by every solver.  Each lives in one file of
// layouts/ and registers itself; --export and the help ask the registry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exp_slipv {

struct SrfContent;
struct SrfLayout;

// Writes a layout's file in a form of its own (a binary one) on the unit,
// replacing the named file with the run's other files.
using SrfWriter = void (*)(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout,
                           int threads);

// Instaseis' reader takes every point's mu as this, whatever the medium.
inline constexpr double instaseis_rigidity_pa = 3.2e10;

struct SrfLayout {
    std::string_view name;       // as --export takes it: "srf-sw4"
    std::string_view file_name;  // "Exp_Rupture_sw4.srf"
    std::string_view reader;     // who reads it, for the transcript and help
    int rank = 0;                // its place in the help
    bool version_2 = true;       // "2.0" with VS and DEN on each point; else "1.0", 8 fields
    bool plane = true;           // a PLANE block
    bool provenance = false;     // '#' lines after the version: the command line and the program
    bool block_per_segment = false;  // a POINTS block per segment, else one for all points
    // Its reader takes slip across the rake (u2) as the format means it;
    // where not, the layout is refused for a model whose slip has two directions.
    bool takes_across = false;
    std::string_view across_problem;  // what its reader does with u2
    // Its reader takes the moment from SLIP1 and the samples as the moment
    // rate's shape, multiplied by their trapezoid sum: samples scaled to a
    // trapezoid sum of 1 give it the moment of SLIP1 whether it normalises
    // them or not.
    bool unit_area_samples = false;
    // The modulus its reader takes whatever the medium, Pa; 0 where it
    // takes the file's (VS, DEN) or the solver's own medium.
    double reader_rigidity_pa = 0.0;
    // Where set, the file is not SRF text but this writer's form of the
    // same content (the text's values as the fields above lay them out).
    SrfWriter writer = nullptr;
    std::string_view kind = "SRF";  // what the transcript calls the file
    // Its positions are in the mesh's projection, which --projection names.
    bool needs_projection = false;
};

bool register_srf_layout(const SrfLayout& layout);
std::vector<const SrfLayout*> srf_layouts();  // in the order of their ranks
const SrfLayout* find_srf_layout(std::string_view name);

}  // namespace exp_slipv
