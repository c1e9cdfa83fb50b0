#include "binary/srf_hdf5_output.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <optional>
#include <string>
#include <vector>

#include "binary/helper_writing.hpp"
#include "binary/srf_records.hpp"
#include "srf/number_text.hpp"

namespace exp_slipv {

namespace {

// Points made a piece of about this many bytes at a time, on every core.
constexpr double piece_bytes = 1 << 20;
constexpr PointCost record_cost{sizeof(PointRecord), sizeof(float)};
constexpr std::size_t point_fields = 17;

// A text field as a float32 or an int32 reads it.
void read_field(std::string_view text, float& into) { std::from_chars(text.data(), text.data() + text.size(), into); }
void read_field(std::string_view text, int& into) { std::from_chars(text.data(), text.data() + text.size(), into); }

// The point's record: each field the text's decimal read as the reader reads
// it, so that the file holds the text's values.
PointRecord point_record(const std::string& lines) {
    std::string_view fields[point_fields];
    std::size_t count = 0, at = 0;
    while (count < point_fields) {
        at = lines.find_first_not_of(" \n", at);
        const std::size_t end = lines.find_first_of(" \n", at);
        fields[count++] = std::string_view(lines).substr(at, end - at);
        at = end;
    }
    PointRecord p{};
    float* const reals[] = {&p.lon, &p.lat, &p.dep, &p.stk, &p.dip, &p.area, &p.tinit, &p.dt, &p.vs, &p.den, &p.rake, &p.slip1};
    for (std::size_t k = 0; k < std::size(reals); ++k) read_field(fields[k], *reals[k]);
    read_field(fields[12], p.nt1);
    read_field(fields[13], p.slip2);
    read_field(fields[14], p.nt2);
    read_field(fields[15], p.slip3);
    read_field(fields[16], p.nt3);
    return p;
}

void append_bytes(std::string& out, const void* data, std::size_t size) { out.append(static_cast<const char*>(data), size); }

// Points [begin, end) as the helper takes them: each record, then its u1
// samples, each the float32 of the text's seven digits.
void append_records(std::string& out, const SrfContent& content, const SrfLayout& layout, std::size_t begin, std::size_t end,
                    SampleScratch& scratch) {
    std::string lines;
    std::vector<float> samples;
    for (std::size_t i = begin; i < end; ++i) {
        point_samples(content, layout, i, scratch);
        lines.clear();
        append_point_lines(lines, content, layout, i, scratch.along.size(), scratch.across.size());
        const PointRecord record = point_record(lines);
        append_bytes(out, &record, sizeof record);
        samples.resize(scratch.along.size());
        number_text::seven_digit_floats(scratch.along.data(), samples.data(), samples.size());
        append_bytes(out, samples.data(), samples.size() * sizeof(float));
    }
}

}  // namespace

void write_srf_hdf5(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout, int threads) {
    const std::size_t count = content.model->subfaults.size();
    // The head as text, its length first; then the points as records.
    const std::string text = srf_head(content, layout) + points_line(count);
    const std::uint64_t text_size = text.size();
    std::string head(reinterpret_cast<const char*>(&text_size), sizeof text_size);
    head += text;
    // SW4 reads u1 alone: a point's samples are its u1.
    const PointPieces cut = point_pieces({count}, piece_bytes, record_cost, content.sample_count);
    write_through_helper(unit, path, "write-srf-hdf5", {}, head, cut, threads, [&](const PointPiece& piece, std::string& bytes) {
        SampleScratch scratch;
        append_records(bytes, content, layout, piece.begin, piece.end, scratch);
    });
}

}  // namespace exp_slipv
