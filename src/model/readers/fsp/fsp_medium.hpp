// mu of each FSP subfault, from what the file gives, in this order: the
// row's own SF_MOMENT / (area slip); the layer table at the subfault's
// centre; the shear modulus the header states; --rigidity.  Where each came
// from is on record.
#pragma once

#include <cstddef>
#include <optional>

#include "model/readers/fsp/fsp_file.hpp"
#include "model/model_reader.hpp"

namespace exp_slipv {

class FspMedium {
public:
    FspMedium(const FspHeader& header, const ModelDefaults& defaults);
    // Sets the subfault's rigidity, vs and density (its depth, area and
    // slip already set); a ModelError at the row inside a layer with mu = 0.
    void apply(Subfault& subfault, std::optional<double> sf_moment_nm);
    // The decisions, once every subfault is done.
    void record(RuptureModel& model, std::int64_t column_line) const;

private:
    const FspLayer* layer_at(double depth_km) const;

    const FspHeader& header_;
    const ModelDefaults& defaults_;
    bool table_ = false;          // the layers give density and vs
    bool table_without_density_ = false;
    std::size_t from_moment_ = 0, from_table_ = 0, from_modulus_ = 0, from_option_ = 0;
};

}  // namespace exp_slipv
