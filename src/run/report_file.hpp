// The JSON report's file name (the single pulse's and the rupture's; the
// inspector names its own) and its unit, alike in every mode.
#pragma once

namespace exp_slipv {

inline constexpr const char* report_file_name = "Exp_Report.json";
inline constexpr int report_unit = 13;

}  // namespace exp_slipv
