#include "binary/binary_srf_text.hpp"

#include <csignal>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "binary/helper_process.hpp"
#include "model/model_error.hpp"

namespace exp_slipv {

namespace {

constexpr std::string_view hdf5_signature = "\x89HDF\r\n\x1a\n";
// The helper's answer to "identify": a word and a newline.
constexpr std::size_t kind_bytes = 16;

// Used only in the wording of failures.
std::string_view kind_name(BinaryKind kind) { return kind == BinaryKind::nrf ? "SeisSol's NRF" : "SW4's binary SRF"; }

// How the helper ended on a file, in the program's words.
[[noreturn]] void throw_failure(const HelperEnd& end, const std::string& path, std::string_view what, std::string_view library) {
    // The helper's processor time on a file is bounded: a file that takes
    // more keeps the library busy without end.
    if (end.signal == SIGXCPU)
        throw ModelError{0, "the " + std::string(library) +
                                " library took more processor time on it than a file of its size needs: a damaged file"};
    // Any other signal is the library crashing on the file.
    if (end.signal != 0)
        throw ModelError{0, "the " + std::string(library) + " library failed on it (signal " + std::to_string(end.signal) + "): a damaged file"};
    // No call named: the helper found its input not as promised, and text_problem says how.
    if (end.call.empty()) throw ModelError{0, "cannot be read as " + std::string(what) + ": " + end.text_problem};
    // A failure that left errno 0 is blamed on the file, not the system.
    if (end.error == 0)
        throw ModelError{0, "the " + std::string(library) + " library cannot read it: a damaged file, or not " + std::string(what)};
    // The helper may take a bounded memory for a file: one that asks for
    // more is damaged.
    if (end.error == ENOMEM)
        throw ModelError{0, "the " + std::string(library) + " library would need more memory than a file of its kind: a damaged file"};
    // Any other errno is the system's failure and names the path.
    throw ModelReadFailure{"cannot read '" + path + "': " + std::strerror(end.error)};
}

// A helper that cannot be found is the system's failure, not the file's.
std::shared_ptr<HelperProcess> start(const std::vector<std::string>& arguments, const std::string& path) {
    try {
        return std::make_shared<HelperProcess>(arguments, true);
    } catch (const HelperMissing& missing) {
        throw ModelReadFailure{"cannot read '" + path + "': " + missing.reason};
    }
}

}  // namespace

bool looks_like_hdf5(std::string_view head) {
    // Offsets whose signature would run past the head are skipped, so a head shorter than 520
    // bytes can match only at 0.
    for (const std::size_t at : {0, 512, 1024, 2048})
        if (head.size() >= at + hdf5_signature.size() && head.substr(at, hdf5_signature.size()) == hdf5_signature) return true;
    return false;
}

BinaryKind binary_kind(const std::string& path) {
    const std::shared_ptr<HelperProcess> helper = start({"identify", path}, path);
    std::string answer(kind_bytes, '\0');
    std::size_t got = 0;
    // receive may give fewer bytes than asked; 0 ends the answer early. At most 16 bytes are kept,
    // so a longer answer matches neither kind.
    while (got < answer.size())
        if (const std::size_t n = helper->receive(answer.data() + got, answer.size() - got); n > 0) {
            got += n;
        } else {
            break;
        }
    answer.resize(got);
    // Finishing before the answer is judged lets a failed helper report its own failure even if it
    // printed a word.
    const HelperEnd end = helper->finish();
    if (!end.ok) throw_failure(end, path, "SW4's binary SRF or SeisSol's NRF", "HDF5");
    if (answer == "nrf\n") return BinaryKind::nrf;
    if (answer == "srf-hdf5\n") return BinaryKind::srf_hdf5;
    throw ModelReadFailure{"cannot read '" + path + "': exp-slipv-binary gave no kind of file"};
}

ReadBytes binary_srf_text(const std::string& path, BinaryKind kind, const std::string& crs) {
    const std::shared_ptr<HelperProcess> helper =
        kind == BinaryKind::nrf ? start({"read-nrf", path, crs}, path) : start({"read-srf-hdf5", path}, path);
    // The lambda holds the helper's shared_ptr, so the child lives as long as the reader; the
    // first empty receive finishes it, and 0 means the end only when it ended well.
    return [helper, path, kind](char* into, std::size_t capacity) -> std::size_t {
        if (const std::size_t got = helper->receive(into, capacity); got > 0) return got;
        const HelperEnd end = helper->finish();
        if (end.ok) return 0;
        throw_failure(end, path, kind_name(kind), kind == BinaryKind::nrf ? "netCDF" : "HDF5");
    };
}

}  // namespace exp_slipv
