#include "binary/binary_srf_text.hpp"

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "binary/helper_process.hpp"
#include "model/model_error.hpp"

namespace exp_slipv {

namespace {

constexpr std::string_view hdf5_signature = "\x89HDF\r\n\x1a\n";

}  // namespace

bool looks_like_hdf5(std::string_view head) {
    for (const std::size_t at : {0, 512, 1024, 2048})
        if (head.size() >= at + hdf5_signature.size() && head.substr(at, hdf5_signature.size()) == hdf5_signature) return true;
    return false;
}

ReadBytes binary_srf_text(const std::string& path) {
    std::shared_ptr<HelperProcess> helper;
    try {
        helper = std::make_shared<HelperProcess>(std::vector<std::string>{"read-srf-hdf5", path}, true);
    } catch (const HelperMissing& missing) {
        throw ModelReadFailure{"cannot read '" + path + "': " + missing.reason};
    }
    return [helper, path](char* into, std::size_t capacity) -> std::size_t {
        if (const std::size_t got = helper->receive(into, capacity); got > 0) return got;
        const HelperEnd end = helper->finish();
        if (end.ok) return 0;
        if (end.signal != 0)
            throw ModelError{0, "the HDF5 library failed on it (signal " + std::to_string(end.signal) + "): a damaged file"};
        if (end.call.empty()) throw ModelError{0, "not SW4's binary SRF: " + end.text_problem};
        if (end.error == 0) throw ModelError{0, "the HDF5 library cannot read it: a damaged file, or not SW4's binary SRF"};
        // The helper may take a bounded memory for a file: one that asks
        // for more is damaged.
        if (end.error == ENOMEM) throw ModelError{0, "the HDF5 library would need more memory than a file of its kind: a damaged file"};
        throw ModelReadFailure{"cannot read '" + path + "': " + std::strerror(end.error)};
    };
}

}  // namespace exp_slipv
