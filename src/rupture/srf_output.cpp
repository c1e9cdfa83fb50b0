#include "rupture/srf_output.hpp"

#include <vector>

#include "srf/point_pieces.hpp"

#include "parallel/parallel.hpp"
#include "parallel/progress.hpp"
#include "textio/byte_output.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

// A piece of points is formatted by one thread; about this many bytes.
constexpr double piece_bytes = 1 << 20;
// What a point's text costs, roughly: its two lines and each sample.
constexpr PointCost text_cost{200.0, 15.0};

// Where each POINTS block ends: one per segment, or one for all points.
std::vector<std::size_t> block_ends(const RuptureModel& model, bool per_segment) {
    const std::size_t n = model.subfaults.size();
    std::vector<std::size_t> ends;
    for (std::size_t i = 1; i <= n; ++i)
        if (i == n || (per_segment && model.subfaults[i].segment != model.subfaults[i - 1].segment)) ends.push_back(i);
    if (ends.empty()) ends.push_back(0);
    return ends;
}

}  // namespace

void write_srf(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout, int threads) {
    if (layout.writer) return layout.writer(unit, path, content, layout, threads);
    textio::open_unit_replacing(unit, path);
    textio::write_bytes(unit, srf_head(content, layout));
    const PointPieces cut = point_pieces(block_ends(*content.model, layout.block_per_segment), piece_bytes, text_cost,
                                         content.sample_count);
    Progress progress("writing " + path);
    double done = 0.0;
    ordered_pipeline(
        cut.pieces.size(), threads,
        [&](std::size_t i, std::string& text) {
            const PointPiece& piece = cut.pieces[i];
            SampleScratch samples;  // one piece's, on the thread that formats it
            if (piece.block_count > 0) text += points_line(piece.block_count);
            append_points(text, content, layout, piece.begin, piece.end, samples);
        },
        [&](std::size_t, const std::string& text) {
            textio::write_bytes(unit, text);
            done += static_cast<double>(text.size());
            progress.update(done, cut.bytes);
        });
    textio::close_unit(unit);
    textio::settle_early(unit);
}

}  // namespace exp_slipv
