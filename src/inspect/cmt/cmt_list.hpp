// A list of CMTSOLUTION blocks read as the solver reads it: every line
// counted, blank or not; blocks of 13 lines one after another (14 where
// each names its function file); the PDE line field by field, every other
// value after the line's first ':'.  What the list holds that the solver
// refuses or misreads becomes a finding with its line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmtsolution/moment_tensor.hpp"
#include "inspect/cmt/cmt_findings.hpp"
#include "numbers/date_time.hpp"
#include "srf/reading/text_chunks.hpp"

namespace exp_slipv {

inline constexpr int cmt_block_lines = 13;
inline constexpr int cmt_block_lines_with_function = 14;
inline constexpr double dyne_cm_per_newton_metre = 1e7;

struct CmtSource {
    std::int64_t line = 0;  // of its PDE line
    double time_shift_s = 0.0, half_duration_s = 0.0;
    double lat_deg = 0.0, lon_deg = 0.0, depth_km = 0.0;
    HarvardTensor tensor;  // dyne cm, Harvard, whatever the convention written
    TensorAxes axes;       // of the tensor, dyne cm
    double moment_nm = 0.0;
    std::string function;  // the 14th line, trimmed; empty in a block of 13
    bool usable = true;    // every value of the block read as a number
};

struct CmtEventLine {
    std::string code;  // "PDE"
    DateTime origin;
    double lat_deg = 0.0, lon_deg = 0.0, depth_km = 0.0, mb = 0.0, ms = 0.0;
    std::string name;
};

struct CmtList {
    std::int64_t lines = 0;
    int block_lines = cmt_block_lines;
    std::vector<CmtSource> sources;     // the whole blocks
    std::optional<CmtEventLine> event;  // the first block's PDE line, where it reads
    CmtFindings findings;
};

struct CmtReading {
    TensorConvention convention = TensorConvention::harvard;
    double dt = 0.0;  // the solver's step, 0 where not known
};

// Whether a file's first bytes are those of such a list: its second line,
// or one soon after where blank lines come first, is "event name:".
bool looks_like_cmt_list(std::string_view head);
// Whether the first bytes are enough to tell: they hold the line after
// the first that is not blank, or the lines looked at.
bool tells_cmt_list(std::string_view head);

// Reads the whole list; a read failure is thrown.
CmtList read_cmt_list(const ReadBytes& read, const CmtReading& reading);

}  // namespace exp_slipv
