// A count and its noun, singular for one: "1 subfault", "3 subfaults".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace exp_slipv {

inline std::string count_text(std::uint64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace exp_slipv
