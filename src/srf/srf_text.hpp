// The text of an SRF file in any layout: the lines before the points, and
// the point records.  Units of the format: km, cm, cm^2, cm/s, g/cm^3.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "model/subfault.hpp"
#include "srf/plane_geometry.hpp"
#include "srf/srf_layout.hpp"

namespace exp_slipv {

inline constexpr int samples_per_line = 6;

// What every layout is written from.
struct SrfContent {
    const RuptureModel* model = nullptr;
    double dt = 0.0;
    std::vector<PlaneEntry> planes;        // one per segment, in the model's order
    std::vector<std::string> provenance;   // lines for layouts that carry them, without the '#'
    // A point's slip-rate samples, cm/s, along the rake (DT sum = SLIP1,
    // empty for no slip) and across it (DT sum = SLIP2, empty for none).
    std::function<void(std::size_t point, std::vector<double>& along, std::vector<double>& across)> samples;
    // How many samples a point has in each direction that has any, known
    // before they are worked out.
    std::function<std::size_t(std::size_t point)> sample_count;
    // For a file in mesh coordinates: the mesh's projection (a PROJ string
    // or an EPSG code), and whether the earliest onset is moved to 0.
    std::string projection;
    bool shift_onsets = false;
};

// The version line, provenance and PLANE block.
std::string srf_head(const SrfContent& content, const SrfLayout& layout);
// "POINTS n".
std::string points_line(std::size_t count);
// Where a point's samples are worked out, one per thread.
struct SampleScratch {
    std::vector<double> along, across;
};

// A point's samples as the layout writes them, into the scratch.
void point_samples(const SrfContent& content, const SrfLayout& layout, std::size_t point, SampleScratch& scratch);
// A point's two lines, before its samples.
void append_point_lines(std::string& out, const SrfContent& content, const SrfLayout& layout, std::size_t point,
                        std::size_t along_count, std::size_t across_count);
// The records of points [begin, end), appended.
void append_points(std::string& out, const SrfContent& content, const SrfLayout& layout, std::size_t begin,
                   std::size_t end, SampleScratch& scratch);

}  // namespace exp_slipv
