/*
 * Keeps a process-wide list of solver readers, to which each solver's file adds its own reader
 * through a static initialiser, and returns that list sorted by rank, optionally only the readers
 * for one container. The rest is verdict wording the readers share: counts with a singular unit,
 * where a finding first occurs, and the rules on the version line, short blocks, extra points and
 * AREA units.
 */
#include "inspect/solver_reader.hpp"

#include <algorithm>

namespace exp_slipv {

namespace {

// A function-local static exists before its first use, so registrations from other files' static
// initialisers find it whatever order those files are initialised in.
std::vector<const SolverReader*>& registry() {
    static std::vector<const SolverReader*> list;
    return list;
}

}  // namespace

bool register_solver_reader(const SolverReader& reader) {
    // Only the address is kept, so the reader must outlive every list. The return value exists so
    // that a namespace-scope const bool can be initialised from the call.
    registry().push_back(&reader);
    return true;
}

std::vector<const SolverReader*> solver_readers() {
    std::vector<const SolverReader*> list = registry();
    std::sort(list.begin(), list.end(), [](const SolverReader* a, const SolverReader* b) { return a->rank < b->rank; });
    return list;
}

std::vector<const SolverReader*> solver_readers(SrfContainer container) {
    std::vector<const SolverReader*> list = solver_readers();
    std::erase_if(list, [container](const SolverReader* r) { return r->container != container; });
    return list;
}

std::string count_of(std::uint64_t count, std::string_view unit) {
    std::string text = std::to_string(count) + " " + std::string(unit);
    // Drops a trailing 's' only for a count of one: 1 and "points" give "1 point", and a unit
    // without a final s is left alone.
    if (count == 1 && text.back() == 's') text.pop_back();
    return text;
}

std::string where(const SrfFacts& facts, Finding finding) {
    const FindingRecord& r = facts.findings.at(finding);
    std::string text = "(" + count_of(r.count, finding_text(finding).unit);
    if (!r.lines.empty()) text += (r.count == 1 ? ", at " : ", the first at ") + place_text(facts.place(), r.lines.front());
    return text + ")";
}

void judge_version_line(const SrfFacts& facts, Verdict& verdict) {
    if (facts.findings.has(Finding::no_version))
        verdict.cannot("no version line: it takes the first line for the version");
}

void judge_shared_rules(const SrfFacts& facts, Verdict& verdict) {
    if (facts.short_blocks > 0)
        verdict.cannot("a block declares more points than it holds: the reader runs on into what follows (" +
                       count_of(facts.short_blocks, "blocks") + ")");
    if (facts.points_beyond_declared > 0)
        verdict.but("the points beyond the declared counts are not read (" +
                    count_of(facts.points_beyond_declared, "points") + ")");
    if (facts.findings.has(Finding::area_in_km2))
        verdict.but("it reads AREA in cm^2: where it is in km^2 the moment is 1e10 times too small " +
                    where(facts, Finding::area_in_km2));
}

}  // namespace exp_slipv
