/*
 * Writes a file through the helper, opening the unit's replacement and starting the helper with
 * the verb, the replacement's path and the arguments. It streams the head, then each piece's bytes
 * in piece order, and maps a failed helper to the unit's replacement failure. Pieces are made in
 * parallel by ordered_pipeline, while its second callback sends them one by one and reports
 * progress against the cut's total bytes.
 */
#include "binary/helper_writing.hpp"

#include <cerrno>
#include <optional>

#include "binary/helper_process.hpp"
#include "parallel/parallel.hpp"
#include "parallel/progress.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

// Checked in order: a signal, then a problem with no failed call, then a system error. A system
// error names the failed call, except out-of-room and I/O errors, which are reported as a write.
[[noreturn]] void fail_helper_writing(int unit, const HelperEnd& end) {
    if (end.signal != 0)
        textio::fail_replacement(unit, "exp-slipv-binary, which writes it, ended on signal " + std::to_string(end.signal), "write");
    if (end.call.empty()) textio::fail_replacement(unit, "exp-slipv-binary, which writes it, failed: " + end.text_problem, "write");
    // A library that writes as it creates the file fails on a write.
    const bool writing = end.error == ENOSPC || end.error == EDQUOT || end.error == EFBIG || end.error == EIO;
    textio::fail_replacement(unit, end.error, writing ? "write" : end.call.c_str());
}

}  // namespace

void write_through_helper(int unit, const std::string& path, const std::string& verb,
                          const std::vector<std::string>& arguments, const std::string& head, const PointPieces& cut,
                          int threads, const std::function<void(const PointPiece&, std::string&)>& make_piece) {
    textio::open_unit_replacing(unit, path);
    std::optional<HelperProcess> helper;
    try {
        std::vector<std::string> command{verb, textio::replacement_path(unit)};
        command.insert(command.end(), arguments.begin(), arguments.end());
        helper.emplace(command);
    } catch (const HelperMissing& missing) {
        textio::fail_replacement(unit, missing.reason, "open");
    }
    // Where the helper has stopped taking bytes, finish() says why.
    bool taken = helper->send(head);
    Progress progress("writing " + path);
    double done = 0.0;
    ordered_pipeline(
        cut.pieces.size(), threads, [&](std::size_t i, std::string& bytes) { make_piece(cut.pieces[i], bytes); },
        [&](std::size_t, const std::string& bytes) {
            // Once a send fails, later pieces are still made and counted but not sent; finish()
            // then gives the reason.
            if (taken) taken = helper->send(bytes);
            done += static_cast<double>(bytes.size());
            progress.update(done, cut.bytes);
        });
    const HelperEnd end = helper->finish();
    if (!end.ok) fail_helper_writing(unit, end);
    // The replacement is taken back only after the helper has ended well.
    textio::take_back_replacement(unit);
    textio::close_unit(unit);
    textio::settle_early(unit);
}

}  // namespace exp_slipv
