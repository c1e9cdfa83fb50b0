// A run's CSV tables: a header line, then rows of numbers, handed to the
// unit a block at a time and replacing the named file when complete.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "parallel/parallel.hpp"
#include "textio/byte_output.hpp"
#include "textio/units.hpp"

namespace exp_slipv::csv_rows {

inline constexpr int digits = 10;  // %.10g: more than any model states
inline constexpr std::size_t rows_per_piece = 1024;  // some 100 kB of text

// Each value as %.10g, separated by commas, and the line's end.
void values(std::string& out, std::initializer_list<double> row);
// Fields that a row goes on after: integers, and values as %.10g, each
// followed by a comma.
void integers(std::string& out, std::initializer_list<std::int64_t> fields);
void fields(std::string& out, std::initializer_list<double> fields);
// A value to the last bit: the shortest text that reads back as the same
// double, with no separator.
void exact(std::string& out, double value);

// row(text, k) appends row k, for k = 0 .. rows-1.  Pieces of rows are
// made on `threads` threads and written in order; row must only read what
// it shares.
template <typename Row>
void write(int unit, const std::string& path, const char* header, std::size_t rows, Row row, int threads = 1) {
    textio::open_unit_replacing(unit, path);
    textio::write_bytes(unit, header);
    const std::size_t pieces = (rows + rows_per_piece - 1) / rows_per_piece;
    ordered_pipeline(
        pieces, threads,
        [&](std::size_t piece, std::string& text) {
            const std::size_t end = std::min(rows, (piece + 1) * rows_per_piece);
            for (std::size_t k = piece * rows_per_piece; k < end; ++k) row(text, k);
        },
        [&](std::size_t, const std::string& text) { textio::write_bytes(unit, text); });
    textio::close_unit(unit);
}

}  // namespace exp_slipv::csv_rows
