// The parts of the Python module, a file each.
#pragma once

#include <pybind11/pybind11.h>

namespace exp_slipv::python {

void add_pulse(pybind11::module_& module);
void add_rupture(pybind11::module_& module);
void add_inspect(pybind11::module_& module);

}  // namespace exp_slipv::python
