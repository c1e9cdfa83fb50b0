#include "binary/srf_records.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace exp_slipv {

namespace {

constexpr std::size_t buffer_bytes = std::size_t{1} << 20;

template <class Number>
Number parsed(std::string_view token) {
    Number value{};
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) throw std::runtime_error("not a number: " + std::string(token));
    return value;
}

}  // namespace

SrfTextRecords::SrfTextRecords(std::FILE* in) : in_(in), buffer_(buffer_bytes) {
    version_ = real();
    std::string word(token());
    if (word == "PLANE") {
        const int count = whole();
        for (int i = 0; i < count; ++i) {
            PlaneRecord p{};
            p.elon = real(), p.elat = real(), p.nstk = whole(), p.ndip = whole();
            p.len = real(), p.wid = real(), p.stk = real(), p.dip = real();
            p.dtop = real(), p.shyp = real(), p.dhyp = real();
            planes_.push_back(p);
        }
        word = std::string(token());
    }
    if (word != "POINTS") throw std::runtime_error("no POINTS block");
    point_count_ = points_left_ = parsed<long long>(token());
    if (point_count_ < 0) throw std::runtime_error("a negative POINTS count");
}

bool SrfTextRecords::refill() {
    // The part of a token already read goes to the front.
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(at_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
              buffer_.begin());
    end_ -= at_;
    at_ = 0;
    if (end_ == buffer_.size()) throw std::runtime_error("a token longer than the buffer");
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, in_);
    end_ += got;
    return got > 0;
}

std::string_view SrfTextRecords::token() {
    for (;;) {
        while (at_ < end_ && (buffer_[at_] == ' ' || buffer_[at_] == '\n')) ++at_;
        if (at_ < end_) break;
        if (!refill()) throw std::runtime_error("the text ended early");
    }
    std::size_t stop = at_;
    for (;;) {
        while (stop < end_ && buffer_[stop] != ' ' && buffer_[stop] != '\n') ++stop;
        if (stop < end_) break;
        const std::size_t offset = stop - at_;
        if (!refill()) break;  // the last token, at the end of the text
        stop = at_ + offset;
    }
    const std::string_view out(buffer_.data() + at_, stop - at_);
    at_ = stop;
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
