// The compiled part of the Python module expslipv: the program's own parts
// behind a few functions that the package's Python layer (python/expslipv)
// turns into arrays, tables and exceptions.
#include <exception>

#include "binary/helper_process.hpp"
#include "parallel/cancellation.hpp"
#include "python/bindings.hpp"
#include "python/module_parts.hpp"

namespace {

namespace py = pybind11;
using namespace exp_slipv::python;

// Errors as the package's exceptions: a refused file as InputError (a
// ValueError) with its path and line, a file that cannot be read as OSError.
void translate(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const InputFailure& failure) {
        const py::object input_error = py::module_::import("expslipv._errors").attr("InputError");
        const std::string where = failure.path + (failure.line > 0 ? ":" + std::to_string(failure.line) : std::string());
        const py::object raised = input_error(where + ": " + failure.what, failure.path, failure.line);
        PyErr_SetObject(input_error.ptr(), raised.ptr());
    } catch (const ReadFailure& failure) {
        PyErr_SetString(PyExc_OSError, failure.what.c_str());
    } catch (const exp_slipv::Cancelled&) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
    }
}

}  // namespace

PYBIND11_MODULE(_expslipv, module) {
    module.doc() = "The compiled part of expslipv; use the package's functions.";
    py::register_exception_translator(&translate);
    module.def("_set_program_folder", &exp_slipv::set_program_folder, py::arg("folder"),
               "Where the program (and its helper for the binary formats) is (internal).");
    add_pulse(module);
    add_rupture(module);
    add_inspect(module);
}
