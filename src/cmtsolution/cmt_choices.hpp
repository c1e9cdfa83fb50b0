// What the command line chooses for the CMTSOLUTION lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/date_time.hpp"

namespace exp_slipv {

// Where the solver opens the function files from its run folder.
inline constexpr std::string_view default_function_path = "DATA/Exp_Rupture_STF";
// The folder beside the list that holds them.
inline constexpr std::string_view function_folder_name = "Exp_Rupture_STF";
// The PDE line's date where neither the model nor the command line gives
// one: a date every reader takes, said on the console.
inline constexpr DateTime placeholder_origin{2000, 1, 1, 0, 0, 0.0, true};
// The solver reads a line of at most this many characters.
inline constexpr std::size_t longest_solver_line = 256;
inline constexpr std::int64_t max_steps = 1'000'000'000;

struct CmtChoices {
    std::optional<DateTime> origin_time;                   // --origin-time
    std::string function_path{default_function_path};      // --stf-path
    std::int64_t steps = 0;                                // --steps; 0: as long as the functions need
    bool reuse = false;                                    // --stf-reuse
};

}  // namespace exp_slipv
