// expslipv.pulse: the single pulse's histories, spectra and report as
// arrays, by the same parts that write its files.
#include <algorithm>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "pulse/command_line.hpp"
#include "pulse/report/report_json.hpp"
#include "pulse/report/run_report.hpp"
#include "pulse/slip_history.hpp"
#include "pulse/spectrum_bins.hpp"
#include "pulse/spectrum_file.hpp"
#include "python/bindings.hpp"
#include "python/module_parts.hpp"

namespace exp_slipv::python {

namespace {

// A run's working state: the samples and the scaled bins the report reads.
struct PulseRun {
    // The parsed options, whose source the report and the spectrum callable read.
    Parameters parameters;
    // nt + 1 velocity samples.
    std::vector<double> svwave;
    // nfast + 1 bins, conjugated and scaled by dt once the run has ended.
    std::vector<std::complex<double>> svamp;
    // The bin spacing in rad/s.
    double dom = 0.0;
    // The last bin used, nfast / 2.
    std::int32_t nom = 0;
};

py::dict pulse(const std::vector<std::string>& arguments) {
    // Held by shared_ptr because the two callables put in the dict capture it and outlive this
    // call.
    auto run = std::make_shared<PulseRun>();
    run->parameters = parse_mode("exp-slipv", arguments, parse_command_line);
    const Parameters& p = run->parameters;
    const Source& source = *p.source;
    const auto nt = static_cast<std::size_t>(p.nt);
    // These are filled by the record count k, so for_each_record must hand back no more than nt
    // records.
    std::vector<double> time(nt), velocity(nt), slip(nt), acceleration(nt);
    std::vector<double> frequency, amplitude, acceleration_amplitude, closed, closed_acceleration;
    run_interruptible([&] {
        run->svwave.assign(nt + 1, 0.0);
        sample_velocity(run->svwave.data(), p, source);
        std::size_t k = 0;
        for_each_record(run->svwave.data(), p, source, [&](double t, double v, double s, double a) {
            time[k] = t, velocity[k] = v, slip[k] = s, acceleration[k] = a;
            ++k;
        });
        // The transform pads the record with zeros to a power of two.
        const std::int32_t nfast = transform_length(p.nt);
        // The spacing is 2·pai over the padded length in seconds; for example, nt = 1000 gives
        // nfast 1024 and nom 512.
        run->dom = (pai + pai) / (static_cast<double>(nfast) * p.dt);
        run->nom = nfast / 2;
        // One element beyond nfast, the capacity passed as mom on the next line, as
        // allocate_working_arrays sizes it.
        run->svamp.assign(static_cast<std::size_t>(nfast) + 1, {0.0, 0.0});
        transform_velocity(run->svwave.data(), run->svamp.data(), p.nt, nfast, nfast + 1);
        scale_bins(run->svamp.data(), run->nom, p.dt);
        // Bins 2 .. nom give nom - 1 rows. The max guards nom = 0 (nfast 1), whose -1 would
        // otherwise wrap to a huge size.
        const auto bins = static_cast<std::size_t>(std::max(run->nom - 1, 0));
        for (std::vector<double>* column : {&frequency, &amplitude, &acceleration_amplitude, &closed, &closed_acceleration})
            column->resize(bins);
        // Bin io sits at svamp[io - 1], so the rows start at svamp[1] and leave out svamp[0]; row
        // j is io - 2.
        for (std::int32_t io = 2; io <= run->nom; ++io) {
            const auto j = static_cast<std::size_t>(io - 2);
            const double om = angular_frequency(io, run->dom);
            // values holds the sampled velocity and acceleration, then the closed-form velocity
            // and acceleration, in that order.
            const SpectrumRecord r = spectrum_record(run->svamp[static_cast<std::size_t>(io - 1)], om, source.amplitude(om));
            frequency[j] = hertz(om);
            amplitude[j] = r.values[0], acceleration_amplitude[j] = r.values[1];
            closed[j] = r.values[2], closed_acceleration[j] = r.values[3];
        }
    });
    py::dict out;
    out["time"] = to_array(std::move(time));
    out["slip_rate"] = to_array(std::move(velocity));
    out["slip"] = to_array(std::move(slip));
    out["acceleration"] = to_array(std::move(acceleration));
    out["frequency"] = to_array(std::move(frequency));
    out["amplitude"] = to_array(std::move(amplitude));
    out["acceleration_amplitude"] = to_array(std::move(acceleration_amplitude));
    out["closed_amplitude"] = to_array(std::move(closed));
    out["closed_acceleration_amplitude"] = to_array(std::move(closed_acceleration));
    out["dt"] = p.dt;
    out["samples"] = p.nt;
    out["shape"] = source.name();
    py::dict parameters;
    // Each of the source's parameters goes under its own name, so the dict's keys depend on the
    // shape.
    for (const SourceParameter& parameter : source.parameters()) parameters[py::str(parameter.name)] = parameter.value;
    out["parameters"] = parameters;
    // The report is worked out when asked for: its exact transforms may
    // take far longer than the samples.
    out["report_json"] = py::cpp_function([run] {
        std::string text;
        run_interruptible([&] {
            const Parameters& q = run->parameters;
            text = report_json(analyse_run(q, *q.source, run->svwave.data(), run->svamp.data(), run->dom, run->nom));
        });
        return text;
    });
    // The closed form V(omega) at any frequencies in Hz.
    out["spectrum"] = py::cpp_function([run](const py::array_t<double, py::array::c_style | py::array::forcecast>& hz) {
        std::vector<std::complex<double>> values(static_cast<std::size_t>(hz.size()));
        const double* f = hz.data();
        // Hz become angular frequency, 2π·f, before the source's closed form is called.
        for (std::size_t j = 0; j < values.size(); ++j) values[j] = run->parameters.source->spectrum(2.0 * std::numbers::pi * f[j]);
        return to_array(std::move(values));
    });
    return out;
}

}  // namespace

void add_pulse(py::module_& module) {
    // Registered as _pulse with a single keyword, arguments.
    module.def("_pulse", &pulse, py::arg("arguments"), "The single pulse from the command line's options (internal).");
}

}  // namespace exp_slipv::python
