// libFuzzer target: any bytes as a binary source file (SW4's binary SRF or
// SeisSol's NRF), read as the inspector reads it: recognised by the helper
// (exp-slipv-binary, beside this program), read back by it as SRF text and
// inspected.  The libraries run in the helper, where a crash of theirs on
// a damaged file is contained; here, whatever the bytes, the reading ends
// with the inspection's figures or a refusal that says what is wrong
// (ModelError) or names the failure (ModelReadFailure), never a crash, a
// hang or unbounded growth.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "binary/binary_srf_text.hpp"
#include "inspect/inspection.hpp"
#include "model/model_error.hpp"
#include "srf/reading/srf_reader.hpp"

namespace {

// A mesh's projection, for an NRF's centres.
constexpr const char* projection = "EPSG:32611";

const std::string& file_path() {
    static const std::string path = "/tmp/binary_reader_fuzz." + std::to_string(getpid());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(file_path().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    exp_slipv::Inspection inspection(3e10, 0.0);
    try {
        const exp_slipv::BinaryKind kind = exp_slipv::binary_kind(file_path());
        exp_slipv::TextChunks chunks(exp_slipv::binary_srf_text(file_path(), kind, projection), 1);
        exp_slipv::read_srf(chunks, inspection);
        inspection.finish();
        const exp_slipv::MomentRate rate = std::move(inspection).moment_rate();
        if (rate.rate.size() != rate.moment.size()) __builtin_trap();
    } catch (const exp_slipv::ModelError& error) {
        if (error.what.empty()) __builtin_trap();  // every refusal says what is wrong
    } catch (const exp_slipv::ModelReadFailure& failure) {
        if (failure.what.empty()) __builtin_trap();
    }
    return 0;
}
