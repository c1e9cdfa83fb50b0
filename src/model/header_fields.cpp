/*
 * Splits header lines into words and "KEY = value" fields, and reads the numbers that published
 * model headers write. header_fields takes the nearest word on each side of every '=' and passes
 * the key through normal_key. number_prefix parses the leading number once. The public number
 * readers differ only in what they allow after that number: nothing, a listed unit or one trailing
 * separator, or a comma followed by a digit.
 */
#include "model/header_fields.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace exp_slipv {

// Runs of blanks and tabs separate words, so leading, trailing or doubled blanks give no empty
// word. The views point into the caller's text and last only as long as it does.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> list;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) list.push_back(line.substr(start, i - start));
    }
    return list;
}

// Everything from the first '(' on is dropped, and ':', '%' and '#' are skipped wherever they
// stand. So "nx(Along-strike)" gives "NX" and "S-VEL" gives "S_VEL".
std::string normal_key(std::string_view key) {
    std::string text;
    for (char c : key) {
        if (c == '(') break;
        if (c == ':' || c == '%' || c == '#') continue;
        text += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::vector<HeaderField> header_fields(std::string_view line) {
    // Each '=' with the word before it and the word after it.
    std::vector<HeaderField> fields;
    std::size_t at = 0;
    // Each '=' makes one field, and the scan moves one past it, so a line with several fields
    // gives one for each. For "Dx= 20.00km" the key is "DX" and the value is "20.00km".
    while ((at = line.find('=', at)) != std::string_view::npos) {
        std::size_t key_end = at;
        while (key_end > 0 && (line[key_end - 1] == ' ' || line[key_end - 1] == '\t')) --key_end;
        std::size_t key_start = key_end;
        while (key_start > 0 && line[key_start - 1] != ' ' && line[key_start - 1] != '\t' && line[key_start - 1] != '=') --key_start;
        std::size_t value_start = at + 1;
        while (value_start < line.size() && (line[value_start] == ' ' || line[value_start] == '\t')) ++value_start;
        std::size_t value_end = value_start;
        while (value_end < line.size() && line[value_end] != ' ' && line[value_end] != '\t' && line[value_end] != '=') ++value_end;
        fields.push_back({normal_key(line.substr(key_start, key_end - key_start)), std::string(line.substr(value_start, value_end - value_start))});
        at += 1;
    }
    return fields;
}

// The first match wins, so a key repeated on a line keeps its earliest value.
std::optional<std::string> field_value(const std::vector<HeaderField>& fields, std::string_view key) {
    for (const HeaderField& f : fields)
        if (f.key == key) return f.value;
    return std::nullopt;
}

namespace {

// Units published headers glue to their numbers, upper case.
constexpr std::array<std::string_view, 24> glued_units = {
    "KM", "M", "CM", "S", "SEC", "KM/S", "KM/S.", "M/S", "CM/S", "NM", "N-M", "N.M", "DYNE-CM", "DYNE.CM",
    "DEG", "DEGREES", "HZ", "PA", "GPA", "KM^2", "KM2", "G/CM^3", "KG/M^3", "%"};

struct NumberPrefix {
    double value;
    std::size_t end;  // of the number's text
};

// The number the text starts with, and where its text ends.
std::optional<NumberPrefix> number_prefix(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i - start;
    };
    // At least one digit is needed before or after the point. So "5." and ".5" are numbers, while
    // "-" and "." are not.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return std::nullopt;
    std::size_t end = i;
    // An exponent counts only when digits follow it. So "3e" and "2.5E+" end the number before the
    // 'e', and the rest is left for the caller to judge.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() > 0) end = i;
    }
    // strtod is given only the accepted text, so it cannot read past the end that was found. An
    // overflow such as "1e999" comes back infinite and is refused.
    const std::string copy(text.substr(0, end));
    const double value = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(value)) return std::nullopt;
    return NumberPrefix{value, end};
}

// The whole remainder must be a listed unit, compared in upper case. "km" and "Km/s" pass; "kmx"
// does not.
bool glued_unit(std::string_view rest) {
    std::string unit;
    for (char c : rest) unit += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::find(glued_units.begin(), glued_units.end(), unit) != glued_units.end();
}

}  // namespace

bool decimal_comma(std::string_view text) {
    const std::optional<NumberPrefix> n = number_prefix(text);
    // "12,15" parses as 12, then ',' followed by '1', so it is true. "X = 0," has nothing after
    // its comma, so it is false.
    return n && n->end + 1 < text.size() && text[n->end] == ',' && std::isdigit(static_cast<unsigned char>(text[n->end + 1]));
}

std::optional<double> whole_number(std::string_view text) {
    const std::optional<NumberPrefix> n = number_prefix(text);
    // The parsed number must cover the whole text, so "20km" gives nothing here.
    if (!n || n->end != text.size()) return std::nullopt;
    return n->value;
}

std::optional<double> number_with_unit(std::string_view text) {
    const std::optional<NumberPrefix> n = number_prefix(text);
    if (!n) return std::nullopt;
    std::string_view rest = text.substr(n->end);
    // Only one trailing ',' or ';' is dropped before the unit test, so "0," and "20.00km;" pass.
    // "-31,57" leaves ",57", which is not a unit, and gives nothing.
    if (!rest.empty() && (rest.back() == ',' || rest.back() == ';')) rest.remove_suffix(1);
    if (!rest.empty() && !glued_unit(rest)) return std::nullopt;
    return n->value;
}

}  // namespace exp_slipv
