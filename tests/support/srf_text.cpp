/*
 * Splits SRF text into blank-separated tokens and collects the PLANE lines and each block's points
 * with their samples; read_srf moves one shared line index through the header, the plane section
 * and then the blocks, so each part consumes exactly the lines it needs.
 */
#include "support/srf_text.hpp"

#include <cstdio>
#include <sstream>

namespace testing_support {

std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

SrfText read_srf(const std::string& text) {
    SrfText srf;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Starts past the first line, then skips comment lines beginning with '#'.
    std::size_t i = 1;
    while (i < lines.size() && lines[i][0] == '#') ++i;
    if (i < lines.size() && lines[i].rfind("PLANE", 0) == 0) {
        const int n = std::stoi(tokens(lines[i++])[1]);
        // A header such as "PLANE 2" yields four lines, two per segment.
        for (int k = 0; k < 2 * n; ++k) srf.plane.push_back(tokens(lines[i++]));
    }
    // Reads whole lines of numbers until at least nt values are held.
    const auto samples = [&](long nt, std::vector<double>& out) {
        while (static_cast<long>(out.size()) < nt)
            for (const std::string& t : tokens(lines[i++])) out.push_back(std::stod(t));
    };
    while (i < lines.size()) {
        const int n = std::stoi(tokens(lines[i++])[1]);
        std::vector<SrfPoint> block;
        for (int p = 0; p < n; ++p) {
            SrfPoint point{tokens(lines[i]), tokens(lines[i + 1]), {}, {}};
            i += 2;
            // The slip line's third field counts the u1 samples and its fifth counts the u2
            // samples.
            samples(std::stol(point.slip[2]), point.u1);
            samples(std::stol(point.slip[4]), point.u2);
            block.push_back(point);
        }
        srf.blocks.push_back(block);
    }
    return srf;
}

std::string fixed(double value, int decimals) {
    char text[64];
    // Output longer than 63 characters is cut short.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace testing_support
