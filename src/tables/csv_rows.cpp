/*
 * Formats CSV fields through number_text. values writes a whole row, commas between values and a
 * line end after them. integers and fields instead put a comma after every field, so a row can
 * continue with more. exact writes a double's shortest round-trip text with no separator.
 */
#include "tables/csv_rows.hpp"

#include "srf/number_text.hpp"

namespace exp_slipv::csv_rows {

void values(std::string& out, std::initializer_list<double> row) {
    bool first = true;
    for (double v : row) {
        if (!first) out += ',';
        number_text::general(out, v, digits);
        first = false;
    }
    out += '\n';
}

void integers(std::string& out, std::initializer_list<std::int64_t> fields) {
    for (std::int64_t v : fields) {
        number_text::integer(out, v);
        out += ',';
    }
}

void fields(std::string& out, std::initializer_list<double> fields) {
    for (double v : fields) {
        number_text::general(out, v, digits);
        out += ',';
    }
}

void exact(std::string& out, double value) { number_text::shortest_general(out, value); }

}  // namespace exp_slipv::csv_rows
