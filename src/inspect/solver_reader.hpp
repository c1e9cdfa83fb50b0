// The solvers' SRF readers and what each makes of a file, from its rules:
// each lives in one file of solvers/ and registers itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/inspection.hpp"
#include "inspect/verdict.hpp"

namespace exp_slipv {

struct SolverReader {
    std::string_view name;   // "SW4"
    std::string_view input;  // how it is given the file: "rupture file="
    int rank = 0;            // its place in the lists
    Verdict (*judge)(const SrfFacts& facts) = nullptr;
    SrfContainer container = SrfContainer::text;  // the kind of file it reads
};


bool register_solver_reader(const SolverReader& reader);
std::vector<const SolverReader*> solver_readers();  // in the order of their ranks
// Those that read this kind of file: a binary file's reader alone, or those
// of SRF text.
std::vector<const SolverReader*> solver_readers(SrfContainer container);

// Rules every reader shares: it reads as many points as a block declares
// (into the next block or past the end of the file where the block holds
// fewer; the ones beyond, not at all), and AREA in cm^2.
void judge_shared_rules(const SrfFacts& facts, Verdict& verdict);
// A reader that takes the first line for the version cannot read a file
// without one.
void judge_version_line(const SrfFacts& facts, Verdict& verdict);
// "3 points", "1 point"; with the finding's count and first line:
// "(3 points, the first at line 12)".
std::string count_of(std::uint64_t count, std::string_view unit);
std::string where(const SrfFacts& facts, Finding finding);

}  // namespace exp_slipv
