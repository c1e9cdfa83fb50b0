/*
 * Writes CMTSOLUTION text. pde_line formats the event's header once. append_block adds that line,
 * the numbered event name and one source's eleven label lines, then its function line if it has
 * one. Numbers go through fixed or significant, with the decimals for each quantity set by the
 * constants below.
 */
#include "cmtsolution/cmt_block.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "srf/number_text.hpp"

namespace exp_slipv {

namespace {

using namespace number_text;

constexpr int time_decimals = 6;     // s: 1 us
constexpr int degree_decimals = 6;   // 0.1 m
constexpr int depth_decimals = 5;    // km: 1 cm
constexpr int tensor_digits = 8;     // a tensor's moment to 1e-7
constexpr int pde_degree_decimals = 4;
constexpr int pde_depth_decimals = 2;
constexpr int pde_magnitude_decimals = 1;
// The event-name number's least width: 000001.
constexpr int number_width = 6;

void line(std::string& out, const char* label, double value, int decimals) {
    out += label;
    fixed(out, value, decimals);
    out += '\n';
}

void tensor_line(std::string& out, const char* label, double value) {
    out += label;
    significant(out, value, tensor_digits);
    out += '\n';
}

}  // namespace

std::string cmt_word(std::string_view text) {
    std::string word;
    for (char c : text)
        word += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ? c : '_';
    // The result is empty only for empty text, since every character maps to one.
    return word.empty() ? "event" : word;
}

std::string pde_line(const CmtEvent& e) {
    // Hundredths of a second, cut rather than rounded so that 59.999
    // stays in its minute.
    const double second = std::floor(e.origin.second * 100.0) / 100.0;
    char head[64];
    // Example: a second of 32.869 floors to 32.86, and %05.2f pads 5.2 to "05.20".
    std::snprintf(head, sizeof head, "PDE %04d %02d %02d %02d %02d %05.2f ", e.origin.year, e.origin.month, e.origin.day,
                  e.origin.hour, e.origin.minute, second);
    std::string out = head;
    fixed(out, e.lat_deg, pde_degree_decimals), out += ' ';
    fixed(out, e.lon_deg, pde_degree_decimals), out += ' ';
    fixed(out, e.depth_km, pde_depth_decimals), out += ' ';
    fixed(out, e.magnitude, pde_magnitude_decimals), out += ' ';
    fixed(out, e.magnitude, pde_magnitude_decimals), out += ' ';
    return out + e.name + '\n';
}

void append_block(std::string& out, const std::string& pde, const std::string& event_name, const CmtBlock& b) {
    // The PDE line arrives already formatted, so one pde_line result serves every block of an
    // event.
    out += pde;
    out += "event name:     ";
    out += event_name;
    out += '_';
    const std::string number = std::to_string(b.number);
    // Zero-padded to at least six digits: block 7 gives "_000007", and block 1234567 keeps all
    // seven.
    if (number.size() < number_width) out.append(number_width - number.size(), '0');
    out += number;
    out += '\n';
    line(out, "time shift:     ", b.time_shift_s, time_decimals);
    line(out, "half duration:  ", b.half_duration_s, time_decimals);
    line(out, "latorUTM:       ", b.lat_deg, degree_decimals);
    line(out, "longorUTM:      ", b.lon_deg, degree_decimals);
    line(out, "depth:          ", b.depth_km, depth_decimals);
    tensor_line(out, "Mrr:      ", b.tensor.mrr);
    tensor_line(out, "Mtt:      ", b.tensor.mtt);
    tensor_line(out, "Mpp:      ", b.tensor.mpp);
    tensor_line(out, "Mrt:      ", b.tensor.mrt);
    tensor_line(out, "Mrp:      ", b.tensor.mrp);
    tensor_line(out, "Mtp:      ", b.tensor.mtp);
    if (!b.function.empty()) out += b.function + '\n';
}

}  // namespace exp_slipv
