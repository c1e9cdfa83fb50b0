// expslipv.read_model and expslipv.rupture: a model's subfaults, decisions
// and warnings, and its moment rate, spectra and report, by the same steps
// the rupture mode runs.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/model_error.hpp"
#include "parallel/cancellation.hpp"
#include "python/bindings.hpp"
#include "python/module_parts.hpp"
#include "rupture/moment_rate.hpp"
#include "rupture/rupture_command_line.hpp"
#include "rupture/rupture_report.hpp"
#include "rupture/rupture_steps.hpp"
#include "rupture/subfaults_file.hpp"

namespace exp_slipv::python {

namespace {

// A model read and planned, as the rupture mode's options say.
struct Model {
    // The parsed rupture options; the model's path comes from here.
    RuptureOptions options;
    // The read model with its segments, plans, warnings, dt and hypocentre, which every method of
    // _Model reads.
    PlannedRupture planned;
};

// Parses, then plans inside the interruptible work. A model error becomes InputFailure with the
// model's path and line, and a read failure becomes ReadFailure; run_interruptible rethrows both
// here, and translate raises them as InputError and OSError.
std::shared_ptr<Model> read(const std::vector<std::string>& arguments) {
    // Shared so that the _Model holder, which is a shared_ptr, can take it as it is returned.
    auto model = std::make_shared<Model>();
    model->options = parse_mode("rupture", arguments, parse_rupture_command_line);
    run_interruptible([&] {
        try {
            model->planned = plan_rupture(model->options);
        } catch (const ModelError& error) {
            throw InputFailure{model->options.model_path, error.line, error.what};
        } catch (const ModelReadFailure& failure) {
            throw ReadFailure{failure.what};
        }
    });
    return model;
}

// Splits the subfaults CSV header at its commas. The first name is the segment column and the next
// subfault_values names are the value columns, so the header needs at least subfault_values + 1
// names.
std::vector<std::string> column_names() {
    std::vector<std::string> names;
    std::stringstream columns(subfaults_columns);
    for (std::string name; std::getline(columns, name, ',');) names.push_back(name);
    return names;
}

// The subfaults as Exp_Subfaults.csv's columns, in its order.
py::dict subfaults(const Model& model) {
    // Builds rows from the model, its segments and its plans, then transposes them into one vector
    // a column.
    const PlannedRupture& r = model.planned;
    const SubfaultRows rows(r.model, r.segments, *r.plans);
    std::vector<std::int64_t> segment(rows.size());
    std::vector<std::vector<double>> values(subfault_values, std::vector<double>(rows.size()));
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const SubfaultRow row = rows.row(k);
        segment[k] = row.segment;
        for (std::size_t c = 0; c < subfault_values; ++c) values[c][k] = row.values[c];
    }
    const std::vector<std::string> names = column_names();
    py::dict out;
    out[py::str(names[0])] = to_array(std::move(segment));
    for (std::size_t c = 0; c < subfault_values; ++c) out[py::str(names[c + 1])] = to_array(std::move(values[c]));
    return out;
}

// One dict a decision, with its line, topic and text, in the model's own order.
py::list decisions(const Model& model) {
    py::list out;
    for (const ModelDecision& d : model.planned.model.decisions) {
        py::dict item;
        item["line"] = d.line;
        item["topic"] = d.topic;
        item["text"] = d.text;
        out.append(item);
    }
    return out;
}

// Works out the rate, then the figures from the rate, then the spectrum from the figures' series,
// and last the report from both. Each step needs the one before it, and all run with the
// interpreter free on o.threads threads.
py::dict rupture(const Model& model) {
    const RuptureOptions& o = model.options;
    const PlannedRupture& r = model.planned;
    MomentRate rate;
    MomentSpectrum spectrum;
    std::string report;
    run_interruptible([&] {
        rate = moment_rate(r.model, *r.plans, o.threads);
        const MomentFigures moment = moment_figures(r.model, *r.plans, rate);
        spectrum = moment_spectrum(r.model, rate, moment.series, o.threads);
        report = rupture_json(rupture_report_figures(o, r, moment, spectrum));
    });
    // Built after the work: a time a rate sample by moment_sample_time, and bin j at j times df.
    std::vector<double> time(rate.rate.size()), frequency(spectrum.sampled.size());
    for (std::size_t k = 0; k < time.size(); ++k) time[k] = moment_sample_time(rate, k);
    for (std::size_t j = 0; j < frequency.size(); ++j) frequency[j] = static_cast<double>(j) * spectrum.df;
    py::dict out;
    out["dt"] = rate.dt;
    out["time"] = to_array(std::move(time));
    // The rate and spectrum are locals, so their vectors are moved into the arrays without a copy.
    out["rate"] = to_array(std::move(rate.rate));
    out["moment"] = to_array(std::move(rate.moment));
    out["frequency"] = to_array(std::move(frequency));
    out["sampled"] = to_array(std::move(spectrum.sampled));
    out["closed"] = to_array(std::move(spectrum.closed));
    out["report_json"] = report;
    return out;
}

}  // namespace

void add_rupture(py::module_& module) {
    // Exposes a Model under a shared_ptr holder to match read's return. Each property is worked
    // out on every access; for example, mw is derived from total_moment each time.
    py::class_<Model, std::shared_ptr<Model>>(module, "_Model")
        .def("subfaults", &subfaults)
        .def("decisions", &decisions)
        .def_property_readonly("warnings", [](const Model& m) { return m.planned.warnings; })
        .def_property_readonly("format", [](const Model& m) { return m.planned.model.format; })
        .def_property_readonly("path", [](const Model& m) { return m.options.model_path; })
        .def_property_readonly("dt", [](const Model& m) { return m.planned.dt; })
        .def_property_readonly("m0", [](const Model& m) { return total_moment(m.planned.model); })
        .def_property_readonly("mw", [](const Model& m) { return moment_magnitude(total_moment(m.planned.model)); })
        .def_property_readonly("hypocentre_json", [](const Model& m) { return hypocentre_json(m.planned.hypocentre); });
    // Reading and the moment rate are separate calls, so one read model can be inspected before,
    // or without, a rupture run.
    module.def("_read_model", &read, py::arg("arguments"), "A model read as the rupture mode's options say (internal).");
    module.def("_rupture", &rupture, py::arg("model"), "The moment rate of a model read (internal).");
}

}  // namespace exp_slipv::python
