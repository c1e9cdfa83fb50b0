#include "binary/srf_records.hpp"

#include <charconv>
#include <stdexcept>

namespace exp_slipv {

namespace {

template <class Number>
Number parsed(const std::string& token) {
    Number value{};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) throw std::runtime_error("not a number: " + token);
    return value;
}

}  // namespace

SrfTextRecords::SrfTextRecords(std::FILE* in) : in_(in) {
    version_ = real();
    std::string word = token();
    if (word == "PLANE") {
        const int count = whole();
        for (int i = 0; i < count; ++i) {
            PlaneRecord p{};
            p.elon = real(), p.elat = real(), p.nstk = whole(), p.ndip = whole();
            p.len = real(), p.wid = real(), p.stk = real(), p.dip = real();
            p.dtop = real(), p.shyp = real(), p.dhyp = real();
            planes_.push_back(p);
        }
        word = token();
    }
    if (word != "POINTS") throw std::runtime_error("no POINTS block");
    point_count_ = points_left_ = parsed<long long>(token());
    if (point_count_ < 0) throw std::runtime_error("a negative POINTS count");
}

std::string SrfTextRecords::token() {
    std::string out;
    int c = getc_unlocked(in_);
    while (c == ' ' || c == '\n') c = getc_unlocked(in_);
    while (c != EOF && c != ' ' && c != '\n') {
        out += static_cast<char>(c);
        c = getc_unlocked(in_);
    }
    if (out.empty()) throw std::runtime_error("the text ended early");
    return out;
}

float SrfTextRecords::real() { return parsed<float>(token()); }
int SrfTextRecords::whole() { return parsed<int>(token()); }

bool SrfTextRecords::next(PointRecord& p, std::vector<float>& samples) {
    samples.clear();
    if (points_left_ == 0) return false;
    --points_left_;
    p = PointRecord{};
    p.lon = real(), p.lat = real(), p.dep = real(), p.stk = real(), p.dip = real();
    p.area = real(), p.tinit = real(), p.dt = real();
    if (version_ >= 2.0f) p.vs = real(), p.den = real();
    p.rake = real(), p.slip1 = real(), p.nt1 = whole();
    p.slip2 = real(), p.nt2 = whole(), p.slip3 = real(), p.nt3 = whole();
    for (int k = 0; k < p.nt1; ++k) samples.push_back(real());
    for (int k = 0; k < p.nt2 + p.nt3; ++k) token();
    return true;
}

}  // namespace exp_slipv
