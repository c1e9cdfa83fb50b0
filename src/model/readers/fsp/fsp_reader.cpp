// FSP, the finite-source models of SRCMOD and the USGS: '%' header lines of
// "KEY = value" fields, optional "% SEGMENT" blocks, an optional velocity
// and density structure, a column line (LAT LON ... SLIP ...) and one row of
// numbers per subfault.  Read as its authors meant it: the reading of the
// text is in fsp/fsp_file, what the text means in fsp/fsp_model.
#include "model/readers/fsp/fsp_file.hpp"
#include "model/readers/fsp/fsp_model.hpp"
#include "model/model_reader.hpp"

namespace exp_slipv {

namespace {

class FspReader final : public ModelReader {
public:
    std::string_view name() const override { return "FSP"; }
    int rank() const override { return 10; }
    // The first line that is not blank begins with '%'.
    bool recognises(std::string_view head) const override {
        for (char c : head) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            return c == '%';
        }
        return false;
    }

    RuptureModel read(LineReader& lines, const ModelDefaults& defaults) const override {
        return build_fsp_model(read_fsp_file(lines), defaults);
    }
};

const FspReader reader;
const bool registered = register_model_reader(reader);

}  // namespace

}  // namespace exp_slipv
