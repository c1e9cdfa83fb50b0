#include "binary/srf_hdf5_output.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "binary/helper_failure.hpp"
#include "parallel/parallel.hpp"
#include "parallel/progress.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

// Points formatted a piece at a time, on every core, and handed on in order.
constexpr std::size_t points_per_piece = 2048;

}  // namespace

void write_srf_hdf5(int unit, const std::string& path, const SrfContent& content, const SrfLayout& layout, int threads) {
    textio::open_unit_replacing(unit, path);
    std::optional<HelperProcess> helper;
    try {
        helper.emplace(std::vector<std::string>{"write-srf-hdf5", textio::replacement_path(unit)});
    } catch (const HelperMissing& missing) {
        textio::fail_replacement(unit, missing.reason, "open");
    }
    const std::size_t count = content.model->subfaults.size();
    bool taken = helper->send(srf_head(content, layout)) && helper->send(points_line(count));
    const std::size_t pieces = (count + points_per_piece - 1) / points_per_piece;
    Progress progress("writing " + path);
    ordered_pipeline(
        pieces, threads,
        [&](std::size_t piece, std::string& text) {
            SampleScratch scratch;
            append_points(text, content, layout, piece * points_per_piece, std::min(count, (piece + 1) * points_per_piece),
                          scratch);
        },
        [&](std::size_t piece, const std::string& text) {
            // Where the helper has stopped taking the text, finish() says why.
            if (taken) taken = helper->send(text);
            progress.update(static_cast<double>(piece + 1), static_cast<double>(pieces));
        });
    const HelperEnd end = helper->finish();
    if (!end.ok) fail_helper_writing(unit, end);
    textio::take_back_replacement(unit);
    textio::close_unit(unit);
    textio::settle_early(unit);
}

}  // namespace exp_slipv
