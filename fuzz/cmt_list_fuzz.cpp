// libFuzzer target: any bytes as a CMTSOLUTION list for the inspector.  A
// file is hostile until read: whatever the bytes, the list is read, its
// tensors taken apart, the readers judge it and the solver's Gaussians are
// formed, or the moment rate is refused with a reason; never a crash, a
// hang or growth without bound.  The first byte chooses the convention.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "inspect/cmt/cmt_list.hpp"
#include "inspect/cmt/cmt_reader.hpp"
#include "inspect/cmt/list_moment_rate.hpp"
#include "model/model_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto convention = (data[0] & 1) ? exp_slipv::TensorConvention::ned : exp_slipv::TensorConvention::harvard;
    const char* text = reinterpret_cast<const char*>(data + 1);
    std::size_t left = size - 1;
    exp_slipv::ReadBytes read = [&](char* into, std::size_t capacity) {
        // A few bytes at a time, as a pipe gives them.
        const std::size_t n = std::min({left, capacity, std::size_t{7}});
        std::memcpy(into, text, n);
        text += n;
        left -= n;
        return n;
    };
    exp_slipv::CmtList list = exp_slipv::read_cmt_list(read, {convention, 0.0});
    for (const exp_slipv::CmtSource& s : list.sources) {
        if (!s.usable) continue;
        const exp_slipv::NodalPlane& p = s.axes.plane;
        if (!(p.strike_deg >= 0.0 && p.strike_deg < 360.0 && p.dip_deg >= 0.0 && p.dip_deg <= 90.0 &&
              p.rake_deg > -180.0 && p.rake_deg <= 180.0) &&
            std::isfinite(s.axes.moment) && s.axes.moment > 0.0)
            __builtin_trap();  // a plane out of its ranges
    }
    const exp_slipv::FunctionFiles none;
    for (const exp_slipv::CmtReader* reader : exp_slipv::cmt_readers()) (void)reader->judge({list, none, 0.0});
    try {
        const exp_slipv::ListGaussians g = exp_slipv::list_gaussians(list, 0.0, 1);
        if (g.rate.rate.size() != g.rate.moment.size()) __builtin_trap();
    } catch (const exp_slipv::ModelError& error) {
        if (error.what.empty()) __builtin_trap();  // every refusal says what is wrong
    }
    return 0;
}
