// The inspector's reading of an SRF, text or binary, in one pass: its
// facts, findings, moment and moment rate.  Shared by the command, which
// writes files of them, and by callers that take them as values.
#pragma once

#include <functional>

#include "binary/binary_srf_text.hpp"
#include "inspect/inspect_command_line.hpp"
#include "inspect/inspect_report.hpp"
#include "inspect/inspection.hpp"
#include "inspect/srf_file.hpp"
#include "model/model_error.hpp"
#include "moment/moment_series.hpp"

namespace exp_slipv {

struct SrfReading {
    explicit SrfReading(const InspectOptions& o) : inspection(o.rigidity_pa, o.dt) {}
    Inspection inspection;
    MomentRate rate;
    bool binary = false;  // SW4's binary SRF or SeisSol's NRF
    BinaryKind kind = BinaryKind::srf_hdf5;
};

// What a reading cannot go on from.  Each is called where it arises, while
// the reading's threads still live (one may wait on a pipe that never
// ends), and must not return: it ends the run or throws.
struct ReadingEnds {
    std::function<void(const ModelError&)> refuse;           // the file cannot be used
    std::function<void(const ModelReadFailure&)> fail;       // it cannot be read
    std::function<void()> need_projection;                   // an NRF without --projection
    std::function<void(ReadBytes)> cmt_list;                 // the file is a CMTSOLUTION list
};

// Reads o.srf_path into `reading`; `show_progress` shows it on a terminal.
// Returns false where the file was a CMTSOLUTION list, handed to
// ends.cmt_list.
bool read_inspected_srf(const InspectOptions& o, SrfReading& reading, bool show_progress, const ReadingEnds& ends);

// The figures of a reading, and the moment rate's spectrum they are read
// off: what the transcript and the report say.
struct InspectedFigures {
    InspectFigures figures;
    MomentSpectrum spectrum;
};
InspectedFigures inspected_figures(const InspectOptions& o, const SrfReading& reading);

}  // namespace exp_slipv
