// The single pulse's JSON report's file name (the rupture and the inspector
// name their own) and the report's unit, alike in every mode.
#pragma once

namespace exp_slipv {

inline constexpr const char* report_file_name = "Exp_Report.json";
inline constexpr int report_unit = 13;

}  // namespace exp_slipv
