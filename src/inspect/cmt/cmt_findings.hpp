// What an inspection finds in a list of CMTSOLUTION blocks and in the
// function files its blocks name, each with the list's lines.
#pragma once

#include "inspect/findings.hpp"

namespace exp_slipv {

enum class CmtFinding {
    line_count,
    blank_line,
    long_line,
    pde_fields,
    invalid_date,
    not_number,
    label_out_of_order,
    zero_tensor,
    not_double_couple,
    negative_depth,
    short_half_duration,
    reuse_in_first_block,
    function_missing,
    function_unreadable,
    function_short,
    function_not_zero_at_start,
    function_not_final_at_end,
};
inline constexpr std::size_t cmt_finding_kinds = static_cast<std::size_t>(CmtFinding::function_not_final_at_end) + 1;

const FindingText& cmt_finding_text(CmtFinding finding);

using CmtFindings = FindingTable<CmtFinding, cmt_finding_kinds>;

}  // namespace exp_slipv
