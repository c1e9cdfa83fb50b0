// expslipv.inspect: an SRF's findings, the solvers' verdicts, its points,
// its moment rate and spectrum, by the inspector's own reading.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/inspect_command_line.hpp"
#include "inspect/inspect_report.hpp"
#include "inspect/points_file.hpp"
#include "inspect/srf_reading.hpp"
#include "model/model_error.hpp"
#include "python/bindings.hpp"
#include "python/module_parts.hpp"

namespace exp_slipv::python {

namespace {

// An NRF given without its mesh's projection.
struct ProjectionNeeded {};

// The points as Exp_Inspect_Points.csv's columns, in its order.
py::dict points(const std::vector<InspectedPoint>& read) {
    // Splits the points into two integer columns, line and block, and eleven double columns, so
    // that each becomes its own numpy array.
    const std::size_t n = read.size();
    std::vector<std::int64_t> line(n), block(n);
    constexpr std::size_t value_columns = 11;
    std::vector<std::vector<double>> values(value_columns, std::vector<double>(n));
    for (std::size_t k = 0; k < n; ++k) {
        const InspectedPoint& p = read[k];
        line[k] = p.line, block[k] = static_cast<std::int64_t>(p.block);
        const double row[value_columns] = {p.lon_deg, p.lat_deg, p.depth_km, p.strike_deg, p.dip_deg, p.rake_deg,
                                           p.area_m2, p.slip_m,  p.onset_s,  p.rigidity_pa, p.moment_nm};
        for (std::size_t c = 0; c < value_columns; ++c) values[c][k] = row[c];
    }
    // The names come from the CSV header's comma-separated text: the first two name the integer
    // columns and the next eleven the values in row's order, so the header must hold at least
    // thirteen names in that order.
    std::vector<std::string> names;
    std::stringstream columns(inspect_points_columns);
    for (std::string name; std::getline(columns, name, ',');) names.push_back(name);
    py::dict out;
    // Each to_array takes ownership of the moved vector, so no column is copied.
    out[py::str(names[0])] = to_array(std::move(line));
    out[py::str(names[1])] = to_array(std::move(block));
    for (std::size_t c = 0; c < value_columns; ++c) out[py::str(names[c + 2])] = to_array(std::move(values[c]));
    return out;
}

py::dict inspect(const std::vector<std::string>& arguments) {
    // Usage errors, help and version are refused as ValueError here, before anything is read.
    const InspectOptions o = parse_mode("inspect", arguments, parse_inspect_command_line);
    auto reading = std::make_unique<SrfReading>(o);
    bool list = false, projection_needed = false;
    InspectedFigures inspected;
    run_interruptible([&] {
        // The reading's ends turn a model error into InputFailure carrying the SRF's path and
        // line, and a read failure into ReadFailure. An NRF that lacks its projection becomes
        // ProjectionNeeded, and a CMTSOLUTION list only sets the list flag.
        const ReadingEnds ends{[&o](const ModelError& error) { throw InputFailure{o.srf_path, error.line, error.what}; },
                               [](const ModelReadFailure& failure) { throw ReadFailure{failure.what}; },
                               [] { throw ProjectionNeeded{}; },
                               [&list](ReadBytes) { list = true; }};
        // ProjectionNeeded is caught inside the work, so it never reaches run_interruptible's
        // rethrow. It and the list flag become ValueErrors only after the work has stopped and the
        // interpreter is held again.
        try {
            // On a false return the figures are not worked out, and inspected stays default.
            if (!read_inspected_srf(o, *reading, false, ends)) return;
        } catch (const ProjectionNeeded&) {
            projection_needed = true;
            return;
        }
        inspected = inspected_figures(o, *reading);
    });
    if (projection_needed)
        refuse_arguments("'" + o.srf_path + "' is SeisSol's NRF, whose centres are in its mesh's projection: give it with projection=CRS");
    if (list)
        refuse_arguments("'" + o.srf_path + "' is a CMTSOLUTION list: the module inspects SRFs; 'exp-slipv inspect " + o.srf_path +
                         "' inspects lists");
    // The reference is non-const so that the rate's vectors can be moved into arrays below.
    MomentRate& rate = reading->rate;
    std::vector<double> time(rate.rate.size()), frequency(inspected.spectrum.sampled.size());
    for (std::size_t k = 0; k < time.size(); ++k) time[k] = moment_sample_time(rate, k);
    // Bin j lies at j times df, so bin 0 is 0 Hz; with df = 0.01, j = 3 gives 0.03.
    for (std::size_t j = 0; j < frequency.size(); ++j) frequency[j] = static_cast<double>(j) * inspected.spectrum.df;
    py::dict out;
    out["binary"] = reading->binary;
    out["points"] = points(reading->inspection.points());
    out["dt"] = rate.dt;
    out["time"] = to_array(std::move(time));
    out["rate"] = to_array(std::move(rate.rate));
    out["moment"] = to_array(std::move(rate.moment));
    out["frequency"] = to_array(std::move(frequency));
    out["sampled"] = to_array(std::move(inspected.spectrum.sampled));
    out["report_json"] = inspect_json(inspected.figures);
    out["console"] = inspect_console_lines(inspected.figures);
    return out;
}

}  // namespace

void add_inspect(py::module_& module) {
    // Registered as _inspect with a single keyword, arguments.
    module.def("_inspect", &inspect, py::arg("arguments"), "An SRF inspected as the inspect mode's options say (internal).");
}

}  // namespace exp_slipv::python
