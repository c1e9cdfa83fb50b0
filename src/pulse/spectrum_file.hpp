// The Fourier amplitude spectra and the spectrum file.
#pragma once

#include <complex>
#include <cstdint>

#include "pulse/parameters.hpp"
#include "source/source.hpp"

namespace exp_slipv {

// Loads the nt velocity samples into svamp, pads it with zeros to nfast
// elements and transforms it in place; mom is svamp's capacity.
// The same in two steps, so that the samples can be let go between them.
void load_velocity(const double* svwave, std::complex<double>* svamp, std::int32_t nt, std::int32_t nfast);
void transform_loaded(std::complex<double>* svamp, std::int32_t nfast, std::int32_t mom);
void transform_velocity(const double* svwave, std::complex<double>* svamp, std::int32_t nt, std::int32_t nfast,
                        std::int32_t mom);

// The bins 2 .. nom conjugated and scaled by dt, in place: the e^(+i omega
// t) convention of the closed form, and the sum times dt of the continuous
// transform.
void scale_bins(std::complex<double>* svamp, std::int32_t nom, double dt);

// A bin's amplitudes: sampled velocity and acceleration, closed-form
// velocity and acceleration.
struct SpectrumRecord {
    double values[4];
};
SpectrumRecord spectrum_record(const std::complex<double>& scaled_bin, double om, double closed_form);
// The same from the sampled amplitude, |scaled_bin|.
SpectrumRecord spectrum_record_of(double amplitude, double om, double closed_form);

// Scales the bins and writes the sampled and the source's closed-form
// amplitude spectra of the bins 2 .. nom.
void write_spectrum_file(std::complex<double>* svamp, double dom, std::int32_t nom, const Parameters& parameters,
                         const Source& source);

}  // namespace exp_slipv
