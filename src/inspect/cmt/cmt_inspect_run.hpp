// The inspection of a CMTSOLUTION list: read it as the solver does, check
// the function files it names, form the moment rate the solver forms,
// tell what each reader makes of it, and write the moment rate, its
// spectrum and the sources.
#pragma once

#include "inspect/inspect_command_line.hpp"
#include "srf/reading/text_chunks.hpp"

namespace exp_slipv {

void inspect_cmt_list(const InspectOptions& options, const ReadBytes& read);

}  // namespace exp_slipv
