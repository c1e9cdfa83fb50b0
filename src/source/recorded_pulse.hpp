// A slip-rate pulse given by samples, as an SRF point records it: the
// straight lines through (k dt, w_k), k = 0 .. n-1, down to 0 at n dt
// where the last sample is not 0 already, and 0 before t = 0 and after.
// Its closed forms are those of the lines, divided by their integral so
// that it has unit area; the samples themselves are kept as the file gave
// them, for a writer that carries them over at their own dt.
#pragma once

#include <vector>

#include "source/source.hpp"

namespace exp_slipv {

class RecordedPulse final : public Source {
public:
    // samples: the rates as written; written_slip: the slip they stand
    // for, in their unit times seconds (SRF: SLIP1 in cm), which divides
    // them for recorded_samples().  Their integral must not be 0.
    RecordedPulse(std::vector<double> samples, double dt, double written_slip);

    double velocity(double t) const override;
    double slip(double t) const override;
    double initial_acceleration() const override;
    double amplitude(double omega) const override;
    std::complex<double> spectrum(double omega) const override;
    double duration() const override;
    bool endless() const override { return false; }
    bool may_reverse() const override { return true; }
    const std::vector<double>* recorded_samples(double dt) const override;
    SourceFigures figures() const override;    TimeSpread spread() const override;

    std::string name() const override { return "recorded"; }
    std::vector<SourceParameter> parameters() const override;

    // The integral of the lines through the samples as written.
    double integral() const { return integral_; }

private:
    double dt_;
    std::vector<double> nodes_;     // w_k / integral, with the closing 0
    std::vector<double> recorded_;  // w_k / written_slip, as many as written
    std::vector<double> before_;    // slip(k dt), k = 0 .. nodes
    double integral_ = 0.0;
};

}  // namespace exp_slipv
