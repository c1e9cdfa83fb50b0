/*
 * Writes a moment-rate record and its spectrum as CSV, one row per sample or bin, each row built
 * by a callback given its index. The spectrum file gains a closed-form column only where the
 * spectrum carries one, and its header names which layout it uses.
 */
#include "moment/moment_rate_files.hpp"

#include "tables/csv_rows.hpp"

namespace exp_slipv {

void write_moment_rate_file(int unit, const std::string& path, const MomentRate& rate) {
    csv_rows::write(unit, path, "time_s,moment_rate_Nm_per_s,moment_Nm\n", rate.rate.size(), [&](std::string& out, std::size_t k) {
        csv_rows::values(out, {moment_sample_time(rate, k), rate.rate[k], rate.moment[k]});
    });
}

void write_moment_spectrum_file(int unit, const std::string& path, const MomentSpectrum& spectrum) {
    const bool closed = !spectrum.closed.empty();
    csv_rows::write(unit, path, closed ? "frequency_hz,sampled_Nm,closed_form_Nm\n" : "frequency_hz,sampled_Nm_no_closed_form\n",
                    spectrum.sampled.size(), [&](std::string& out, std::size_t j) {
                        // Bin j lies at j df, so the first row is 0 Hz.
                        const double f = static_cast<double>(j) * spectrum.df;
                        if (closed)
                            csv_rows::values(out, {f, spectrum.sampled[j], spectrum.closed[j]});
                        else
                            csv_rows::values(out, {f, spectrum.sampled[j]});
                    });
}

}  // namespace exp_slipv
