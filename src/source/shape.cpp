/*
 * Keeps the registry of pulse shapes and helpers for reading their options. Shapes add themselves
 * through register_shape; shapes() returns a copy sorted by rank, while find_shape searches in
 * registration order. ShapeValues keeps option name and value pairs in the order each name was
 * first given. one_time accepts at most one of several ways of giving a time, then converts and
 * range-checks it.
 */
#include "source/shape.hpp"

#include <algorithm>
#include <cstdio>
#include <numbers>

#include "source/shape_math.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// Constructed on first use: shapes register from other files' static
// initialisers, in no set order.
std::vector<const Shape*>& registry() {
    // A function-local static is built on the first call, so a registration from any static
    // initialiser finds the vector ready.
    static std::vector<const Shape*> list;
    return list;
}

constexpr double rise_fraction = 0.95;

}  // namespace

// A repeated name keeps its first place but takes the new value: a=1, b=2, a=3 gives [(a, 3), (b,
// 2)].
void ShapeValues::set(std::string_view name, std::string_view value) {
    for (auto& [given_name, given_value] : given_)
        if (given_name == name) {
            given_value = value;
            return;
        }
    given_.emplace_back(name, value);
}

const std::string* ShapeValues::find(std::string_view name) const {
    for (const auto& [given_name, given_value] : given_)
        if (given_name == name) return &given_value;
    return nullptr;
}

// Duplicates are not checked; a shape registered twice is listed twice.
bool register_shape(const Shape& shape) {
    registry().push_back(&shape);
    return true;
}

std::vector<const Shape*> shapes() {
    std::vector<const Shape*> list = registry();
    // std::sort is not stable, so shapes of equal rank come out in no set order.
    std::sort(list.begin(), list.end(), [](const Shape* a, const Shape* b) { return a->rank() < b->rank(); });
    return list;
}

const Shape* find_shape(std::string_view name) {
    // Returns the first shape registered under the name, or nullptr if there is none.
    for (const Shape* shape : registry())
        if (shape->name() == name) return shape;
    return nullptr;
}

std::string invalid_value(std::string_view name, std::string_view value, std::string_view reason) {
    return "invalid value '" + std::string(value) + "' for --" + std::string(name) + ": " + std::string(reason);
}

// Scans the given values in order. The second one naming any of the ways is refused: --rise-time=2
// then --corner-frequency=1 names both options. If none matches, fallback is returned unchecked.
Checked<double> one_time(const ShapeValues& values, const std::vector<TimeOption>& ways, std::string_view quantity,
                         double fallback) {
    const TimeOption* chosen = nullptr;
    const std::string* chosen_value = nullptr;
    for (const auto& entry : values.given()) {
        const std::string& name = entry.first;
        const std::string& value = entry.second;
        const auto way = std::find_if(ways.begin(), ways.end(), [&](const TimeOption& w) { return w.name == name; });
        if (way == ways.end()) continue;
        if (chosen != nullptr)
            return Refusal{"--" + name + "=" + value + " cannot be combined with --" + chosen->name + ": give " +
                           std::string(quantity) + " one way only"};
        chosen = &*way;
        chosen_value = &value;
    }
    if (chosen == nullptr) return fallback;
    // A way with no conversion is read directly as seconds, and its reason is kept in the refusal.
    if (!chosen->convert) {
        const Checked<double> time = seconds(*chosen_value);
        if (const Refusal* r = std::get_if<Refusal>(&time)) return Refusal{invalid_value(chosen->name, *chosen_value, r->reason)};
        return time;
    }
    const Checked<double> given = positive_decimal(*chosen_value);
    if (const Refusal* r = std::get_if<Refusal>(&given)) return Refusal{invalid_value(chosen->name, *chosen_value, r->reason)};
    const double time = chosen->convert(std::get<double>(given));
    // A converted value is accepted only within min_seconds to max_seconds; otherwise the refusal
    // shows how it was derived.
    if (time >= min_seconds && time <= max_seconds) return time;
    return Refusal{invalid_value(chosen->name, *chosen_value,
                                 "it gives " + std::string(quantity) + " = " + chosen->how + " = " + short_number(time) +
                                     " s, outside 1e-9 to 1e9 s")};
}

TimeOption direct_time(std::string name) { return {std::move(name), {}, {}}; }

TimeOption time_from_corner_frequency() {
    // For example, fc = 1 Hz gives 1/(2 pi) ≈ 0.159 s.
    return {"corner-frequency", [](double fc) { return 1.0 / (2.0 * std::numbers::pi * fc); }, "1/(2 pi fc)"};
}

TimeOption scale_from_rise_time(double factor) {
    // With factor 2, a rise time of 4 s gives a scale of 2 s.
    return {"rise-time", [factor](double rise) { return rise / factor; }, "rise time / " + short_number(factor)};
}

// Finds the time by which 95 % of the unit-scale source's slip is reached, searched up to end.
double rise_time_factor_of(const Source& unit_scale, double end) {
    return shape_math::slip_time(unit_scale, rise_fraction, end);
}

}  // namespace exp_slipv
