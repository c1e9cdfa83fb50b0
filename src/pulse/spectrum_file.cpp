#include "pulse/spectrum_file.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "pulse/column_layout.hpp"
#include "numbers/complex_arithmetic.hpp"
#include "transform/dwvfast.hpp"
#include "pulse/spectrum_bins.hpp"
#include "textio/list_output.hpp"
#include "textio/record_output.hpp"
#include "textio/units.hpp"

namespace exp_slipv {

namespace {

// F8.4 frequency, unless the run's frequencies need a wider column, then
// four times a comma and an E12.4 field.
constexpr Field standard_frequency_field{false, 8, 4};
constexpr Field amplitude_field{true, 12, 4};
constexpr const char* spectrum_header = "freq(Hz),abs(vel),abs(acc),theory(vel),theory(acc)";

using namespace complex_arithmetic;

struct BinAmplitudes {
    double sampled, closed;
};

}  // namespace

SpectrumRecord spectrum_record(const Complex& scaled_bin, double om, double closed_form) {
    return spectrum_record_of(modulus(scaled_bin), om, closed_form);
}

SpectrumRecord spectrum_record_of(double amplitude, double om, double closed_form) {
    return {{amplitude, amplitude * om, closed_form, closed_form * om}};
}

void scale_bins(Complex* svamp, std::int32_t nom, double dt) {
    for (std::int32_t io = 2; io <= nom; ++io) svamp[io - 1] = multiply(std::conj(svamp[io - 1]), Complex{dt, 0.0});
}

void load_velocity(const double* svwave, Complex* svamp, std::int32_t nt, std::int32_t nfast) {
    for (std::int32_t i = 0; i < nt; ++i) svamp[i] = {svwave[i], 0.0};
    for (std::int32_t i = nt; i < nfast; ++i) svamp[i] = {0.0, 0.0};  // zero padding
}

void transform_loaded(Complex* svamp, std::int32_t nfast, std::int32_t mom) { dwvfast(nfast, svamp, mom, ind); }

void transform_velocity(const double* svwave, Complex* svamp, std::int32_t nt, std::int32_t nfast, std::int32_t mom) {
    load_velocity(svwave, svamp, nt, nfast);
    transform_loaded(svamp, nfast, mom);
}

void write_spectrum_file(Complex* svamp, double dom, std::int32_t nom, const Parameters& p, const Source& source) {
    scale_bins(svamp, nom, p.dt);
    // The columns are laid out for the values they will hold.  Each bin's
    // two amplitudes are worked out once, for the layout and the file; the
    // acceleration's are the same products again.  Two doubles a bin, not
    // the record's four: with the transform buffer, 24 bytes a sample.
    ColumnExtent frequencies, amplitude_extents[4];
    if (nom >= 2) frequencies.add(hertz(angular_frequency(nom, dom)));  // they rise with io
    std::vector<BinAmplitudes> bins_held(static_cast<std::size_t>(std::max(nom - 1, 0)));
    for (std::int32_t io = 2; io <= nom; ++io) {
        const double om = angular_frequency(io, dom);
        const SpectrumRecord record = spectrum_record(svamp[io - 1], om, source.amplitude(om));
        bins_held[static_cast<std::size_t>(io - 2)] = {record.values[0], record.values[2]};
        for (int column = 0; column < 4; ++column) amplitude_extents[column].add(record.values[column]);
    }
    Field amplitudes[4];
    for (int column = 0; column < 4; ++column) amplitudes[column] = plan_column(amplitude_field, amplitude_extents[column], {});
    // hertz(angular_frequency(io, dom)) for io = 2 .. nom: (io - 1) dom / (pai + pai).
    const ColumnNeeds bins = spaced_needs(hertz(angular_frequency(2, dom)), {1, nom - 1, dom, pai + pai});
    const textio::Format spectrum_format(record_format_text(plan_column(standard_frequency_field, frequencies, bins), amplitudes));

    textio::open_unit(spectrum_unit, output_path(p, spectrum_file_name));
    textio::write_line(spectrum_unit, spectrum_header);
    for (std::int32_t io = 2; io <= nom; ++io) {
        const BinAmplitudes& held = bins_held[static_cast<std::size_t>(io - 2)];
        const SpectrumRecord record = spectrum_record_of(held.sampled, angular_frequency(io, dom), held.closed);
        textio::write_record(spectrum_unit, spectrum_format,
                             {hertz(angular_frequency(io, dom)), normal_or_zero(record.values[0]), normal_or_zero(record.values[1]),
                              normal_or_zero(record.values[2]), normal_or_zero(record.values[3])});
    }
    textio::close_unit(spectrum_unit);
}

}  // namespace exp_slipv
