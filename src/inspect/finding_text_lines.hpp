// How the inspector words a finding and a reader's verdict, whatever the
// file: the console's lines and the report's items, one rule for an SRF
// and a CMTSOLUTION list alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "inspect/findings.hpp"
#include "inspect/verdict.hpp"

namespace exp_slipv {

// "  FILE:LINE: what (detail); 3 points, at lines 4, 9, 12, ...", or for a
// binary file "  FILE: point 3: what ...; ..., at points 3, 8".
std::string finding_line(const std::string& file, const FindingText& text, const FindingRecord& record,
                         FindingPlace place = FindingPlace::line);
// "  NAME (INPUT): reads it, but REASON", or the reasons a line each.
void append_verdict_lines(std::vector<std::string>& lines, std::string_view name, std::string_view input, const Verdict& verdict);

// The places under "lines" or "points".
nlohmann::ordered_json finding_item(const FindingText& text, const FindingRecord& record, FindingPlace place = FindingPlace::line);
// The reader, how it is given the file, its verdict and reasons, and the
// M0 it forms where it can read the file.
nlohmann::ordered_json verdict_item(std::string_view name, std::string_view input, const Verdict& verdict);

}  // namespace exp_slipv
