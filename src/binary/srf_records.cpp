/*
 * Parses the head of a text SRF. A Tokens cursor splits the text on spaces and newlines.
 * read_srf_head then takes the version, an optional PLANE block of eleven values per plane, and
 * the POINTS count, and stops there. A missing, malformed or out-of-range token throws
 * std::runtime_error.
 */
#include "binary/srf_records.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

namespace exp_slipv {

namespace {

class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    std::string_view next() {
        // Only spaces and newlines separate tokens; a tab or carriage return stays inside a token,
        // where number() then rejects it.
        const std::size_t start = text_.find_first_not_of(" \n", at_);
        if (start == std::string_view::npos) throw std::runtime_error("the text ended early");
        // find_first_of gives npos for the last token, and min turns that into the text's end.
        const std::size_t stop = std::min(text_.find_first_of(" \n", start), text_.size());
        at_ = stop;
        return text_.substr(start, stop - start);
    }
    template <class Number>
    Number number() {
        const std::string_view token = next();
        Number value{};
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // The whole token must parse: "1.5x" stops at x and throws, as does a value beyond the
        // type's range.
        if (error != std::errc() || end != token.data() + token.size()) throw std::runtime_error("not a number: " + std::string(token));
        return value;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

SrfTextHead read_srf_head(std::string_view text) {
    Tokens tokens(text);
    SrfTextHead head;
    head.version = tokens.number<float>();
    std::string_view word = tokens.next();
    if (word == "PLANE") {
        const int count = tokens.number<int>();
        for (int i = 0; i < count; ++i) {
            PlaneRecord p{};
            p.elon = tokens.number<float>(), p.elat = tokens.number<float>();
            p.nstk = tokens.number<int>(), p.ndip = tokens.number<int>();
            p.len = tokens.number<float>(), p.wid = tokens.number<float>(), p.stk = tokens.number<float>();
            p.dip = tokens.number<float>(), p.dtop = tokens.number<float>(), p.shyp = tokens.number<float>();
            p.dhyp = tokens.number<float>();
            head.planes.push_back(p);
        }
        word = tokens.next();
    }
    if (word != "POINTS") throw std::runtime_error("no POINTS block");
    head.point_count = tokens.number<long long>();
    // A zero count passes; any text after the count is left unread.
    if (head.point_count < 0) throw std::runtime_error("a negative POINTS count");
    return head;
}

}  // namespace exp_slipv
