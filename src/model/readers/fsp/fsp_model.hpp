// An FSP file as the rupture model its authors meant: positions at the
// subfaults' centres, the pulse and time windows the file describes, the
// medium it states, every choice on record.
#pragma once

#include "model/readers/fsp/fsp_file.hpp"
#include "model/model_reader.hpp"

namespace exp_slipv {

RuptureModel build_fsp_model(const FspFile& file, const ModelDefaults& defaults);

}  // namespace exp_slipv
