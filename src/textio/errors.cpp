/*
 * Maps the runtime error numbers 100 to 132 to their message texts through a fixed table indexed
 * by each number's distance from the first. Any other number gives nullptr, which the fatal report
 * turns into "unknown error".
 */
#include "textio/errors.hpp"

#include <array>

namespace textio {

namespace {

// The size follows from the two bounds: 132 - 100 + 1 = 33 entries, one for each number in order.
// A new number needs its entry in its place, and last_runtime_error must move with it.
constexpr std::array<const char*, last_runtime_error - first_runtime_error + 1> messages = {
    "error in format",                          // 100
    "illegal unit number",                      // 101
    "formatted io not allowed",                 // 102
    "unformatted io not allowed",               // 103
    "direct io not allowed",                    // 104
    "sequential io not allowed",                // 105
    "can't backspace file",                     // 106
    "null file name",                           // 107
    "can't stat file",                          // 108
    "unit not connected",                       // 109
    "off end of record",                        // 110
    "truncation failed in endfile",             // 111
    "incomprehensible list input",              // 112
    "out of free space",                        // 113
    "unit not connected",                       // 114
    "read unexpected character",                // 115
    "bad logical input field",                  // 116
    "bad variable type",                        // 117
    "bad namelist name",                        // 118
    "variable not in namelist",                 // 119
    "no end record",                            // 120
    "variable count incorrect",                 // 121
    "subscript for scalar variable",            // 122
    "invalid array section",                    // 123
    "substring out of bounds",                  // 124
    "subscript out of bounds",                  // 125
    "can't read file",                          // 126
    "can't write file",                         // 127
    "'new' file exists",                        // 128
    "can't append to file",                     // 129
    "non-positive record number",               // 130
    "I/O started while already doing I/O",      // 131
    "Temporary file name (TMPDIR?) too long",   // 132
};

}  // namespace

const char* runtime_error_message(int number) {
    // The range check comes before indexing. For example, 99 or 133 give nullptr instead of
    // reading past the table.
    if (number < first_runtime_error || number > last_runtime_error) return nullptr;
    // For example, 113 gives index 13, "out of free space".
    return messages[static_cast<std::size_t>(number - first_runtime_error)];
}

}  // namespace textio
