// An SRF as the tests read it, apart from the program's own reader: the
// PLANE lines, and each block's points with their lines' fields and samples.
#pragma once

#include <numbers>
#include <string>
#include <vector>

namespace testing_support {

// Kilometres per degree of latitude on the sphere the SRF readers take.
inline constexpr double km_per_degree = std::numbers::pi * 6371.0 / 180.0;

std::vector<std::string> tokens(const std::string& line);

struct SrfPoint {
    std::vector<std::string> head, slip;  // the point's two lines, split at blanks
    std::vector<double> u1, u2;           // the samples
};

struct SrfText {
    std::vector<std::vector<std::string>> plane;  // two lines per segment
    std::vector<std::vector<SrfPoint>> blocks;
};

SrfText read_srf(const std::string& text);

// printf's "%.*f".
std::string fixed(double value, int decimals);

}  // namespace testing_support
