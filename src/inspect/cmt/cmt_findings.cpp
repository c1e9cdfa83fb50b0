/*
 * Holds one text per kind of CMTSOLUTION finding: a short key, the sentence that explains it, and
 * a third text that is "lines" or "sources", empty for line_count. The array is read by the
 * enumerator's position, so a kind added to CmtFinding needs its entry at the same place here. The
 * header sets the array's size, cmt_finding_kinds, to the last enumerator plus one, so the
 * compiler refuses a table with more entries than kinds, but a missing entry would go unnoticed.
 */
#include "inspect/cmt/cmt_findings.hpp"

namespace exp_slipv {

namespace {

// In the order of the enumeration.
constexpr std::array<FindingText, cmt_finding_kinds> texts{{
    {"line_count", "a line count that is not a whole number of blocks (13 lines, 14 with function files)", ""},
    {"blank_line", "blank lines: the solver counts them as block lines", "lines"},
    {"long_line", "lines longer than 256 characters: the solver reads the first 256", "lines"},
    {"pde_fields", "PDE lines without the 12 fields: code, date and time (6), latitude, longitude, depth, mb, Ms", "lines"},
    {"invalid_date", "PDE lines whose date and time are not a valid date", "lines"},
    {"not_number", "values that are not a number", "lines"},
    {"label_out_of_order", "labels missing or out of order: the solver takes a value by its line, not its label", "lines"},
    {"zero_tensor", "moment tensors of all zeros: no moment", "sources"},
    {"not_double_couple", "moment tensors more than 5 % from a double couple (isotropic or CLVD part)", "sources"},
    {"negative_depth", "negative depths: above the surface", "sources"},
    {"short_half_duration", "half durations under 5 DT: the solver widens them to 5 DT", "sources"},
    {"reuse_in_first_block", "'reuse' in the first block: there is no function before it to reuse", "sources"},
    {"function_missing", "function files missing", "sources"},
    {"function_unreadable", "function files with a line that is not one number", "sources"},
    {"function_short", "function files shorter than the longest: the solver needs NSTEP values from each", "sources"},
    {"function_not_zero_at_start", "function files not starting at 0: the source starts with a jump", "sources"},
    {"function_not_final_at_end", "function files not ending at 1, held: the source releases another share of its moment", "sources"},
}};

}  // namespace

// The cast gives the enumerator's position: of the 17 kinds, line_count is entry 0 and
// function_not_final_at_end entry 16, the last.
const FindingText& cmt_finding_text(CmtFinding finding) { return texts[static_cast<std::size_t>(finding)]; }

}  // namespace exp_slipv
