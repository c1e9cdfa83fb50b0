/*
 * Runs a fixed series of checks over a model's subfaults and returns one Implausible for each
 * check that any subfault fails, in the order the checks run. implausible_text then turns each
 * item into a line of text. Per-subfault checks go through run_check, which keeps the first
 * failing subfault's line and wording and counts the rest. The moment check judges the model as a
 * whole, so its item carries neither a line nor a count. The pulse check runs last and uses the
 * model's option_pulses to pick out pulses built from the command line alone.
 */
#include "model/plausibility.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "wording/figure_text.hpp"
#include "wording/count_text.hpp"

namespace exp_slipv {

namespace {

// One check over the subfaults: the first that fails it gives the line and
// the words; the others are counted.
struct Check {
    std::function<bool(const Subfault&)> fails;
    std::function<Implausible(const Subfault&)> describe;
};

void run_check(const RuptureModel& model, const Check& check, std::vector<Implausible>& found) {
    Implausible item;
    for (const Subfault& s : model.subfaults) {
        if (!check.fails(s)) continue;
        if (item.count++ == 0) {
            const std::uint64_t kept = item.count;
            item = check.describe(s);
            item.count = kept;
            item.line = s.line;
        }
    }
    if (item.count > 0) found.push_back(item);
}

// Both bounds are inclusive, so 1e9 Pa lies inside the rigidity range. A NaN compares false both
// ways and is never outside.
bool outside(double value, const double (&range)[2]) { return value < range[0] || value > range[1]; }

std::string range_text(const double (&range)[2], const char* unit) {
    return figure_text(range[0]) + " to " + figure_text(range[1]) + " " + unit;
}

// A unit apart only near a unit's ratio; else headers and rows disagree as
// published models' do.
std::string moment_ratio_cause(double ratio) {
    // Each unit ratio matches within a factor of units_slack either way. A ratio of 150 lies
    // between 50 and 200, so 1e2 matches, and being above 1 it reads as cm for m. A ratio of 0.012
    // lies between 0.005 and 0.02, so 1e-2 matches and reads as m for cm. A ratio of 5 matches
    // none and gets the fallback.
    for (const double unit : unit_ratios)
        if (ratio > unit / units_slack && ratio < unit * units_slack)
            return ratio > 1.0 ? "slip in cm where m is expected, or an area in cm^2 where m^2 is expected"
                               : "slip in m where cm is expected, or an area in m^2 where cm^2 is expected";
    return "an Mo from another rigidity or another inversion, as published headers' differ from their rows by up to a factor 2";
}

// The rupture's crossing of a subfault: its width at 0.8 Vs.
double crossing_time(const Subfault& s) {
    // The row's VS is used when it is given; otherwise VS is derived from mu and the assumed
    // density. The width is the root of the area: 1e8 m^2 gives 1e4 m. At a VS of 3500 m/s the
    // rupture runs at 2800 m/s, so the crossing takes about 3.6 s.
    const double vs = s.vs_m_s > 0.0 ? s.vs_m_s : std::sqrt(s.rigidity_pa / assumed_density_kg_m3);
    return std::sqrt(s.area_m2) / (rupture_speed_of_vs * vs);
}

void check_pulse_lengths(const RuptureModel& model, std::vector<Implausible>& found) {
    // Each source's rise time is computed once, on its first lookup, and is then read from the
    // map.
    std::unordered_map<const Source*, double> rise_times;
    const auto rise_time = [&rise_times](const Source* source) {
        const auto [at, added] = rise_times.emplace(source, 0.0);
        if (added) at->second = source->figures().rise_time_95;
        return at->second;
    };
    const auto from_options = [&model](const Source* source) {
        return std::find(model.option_pulses.begin(), model.option_pulses.end(), source) != model.option_pulses.end();
    };
    run_check(model, {[&](const Subfault& s) {
                          // Only slipping subfaults are flagged, and only when their pulse came
                          // from the command line alone and their VS is absent or plausible. An
                          // implausible VS is therefore reported by its own check and not here. A
                          // 1 s rise against a 3.6 s crossing fails, because 2 s is less than 3.6
                          // s.
                          return s.slip_m > 0.0 && (s.vs_m_s == 0.0 || !outside(s.vs_m_s, plausible_vs_m_s)) && from_options(s.source.get()) &&
                                 rise_time(s.source.get()) * short_pulse_factor < crossing_time(s);
                      },
                      [&](const Subfault& s) {
                          return Implausible{0, 0,
                                             "a pulse of 95 % rise in " + figure_text(rise_time(s.source.get())) +
                                                 " s, far shorter than the rupture's " + figure_text(crossing_time(s)) +
                                                 " s across the subfault (its width at " + figure_text(rupture_speed_of_vs) + " Vs)",
                                             "the command line's pulse, the model giving none: give --tau, --rise-time or the shape's length near that time"};
                      }},
              found);
}

}  // namespace

std::vector<Implausible> implausible_values(const RuptureModel& model) {
    std::vector<Implausible> found;
    run_check(model, {[](const Subfault& s) { return s.slip_m > plausible_slip_m; },
                      [](const Subfault& s) {
                          return Implausible{0, 0, "slip of " + figure_text(s.slip_m) + " m, above " + figure_text(plausible_slip_m) + " m",
                                             "slip in cm where m is expected"};
                      }},
              found);
    // The width is the root of the area. An area of 4 read as m^2 but meant as km^2 gives a 2 m
    // width, so 3 m of slip is flagged.
    run_check(model, {[](const Subfault& s) { return s.slip_m > std::sqrt(s.area_m2); },
                      [](const Subfault& s) {
                          return Implausible{0, 0,
                                             "slip of " + figure_text(s.slip_m) + " m, more than the subfault's own width (" +
                                                 figure_text(std::sqrt(s.area_m2)) + " m, the root of its area)",
                                             "slip in cm where m is expected, or an area in km^2 where m^2 is expected"};
                      }},
              found);
    // A rigidity of 0 falls below the range, so it is flagged too.
    run_check(model, {[](const Subfault& s) { return outside(s.rigidity_pa, plausible_rigidity_pa); },
                      [](const Subfault& s) {
                          const bool high = s.rigidity_pa > plausible_rigidity_pa[1];
                          return Implausible{0, 0,
                                             "mu of " + figure_text(s.rigidity_pa) + " Pa, outside " + range_text(plausible_rigidity_pa, "Pa"),
                                             high ? "slip in m where cm is expected (mu from a moment over the slip), or a modulus in "
                                                    "dyne/cm^2 where Pa is expected"
                                                  : "a modulus in GPa or in 10^10 Pa where Pa is expected"};
                      }},
              found);
    // Only a positive VS is judged here, just as only a positive density is judged in the next
    // check.
    run_check(model, {[](const Subfault& s) { return s.vs_m_s > 0.0 && outside(s.vs_m_s, plausible_vs_m_s); },
                      [](const Subfault& s) {
                          const bool high = s.vs_m_s > plausible_vs_m_s[1];
                          return Implausible{0, 0, "VS of " + figure_text(s.vs_m_s) + " m/s, outside " + range_text(plausible_vs_m_s, "m/s"),
                                             high ? "a velocity in cm/s where m/s is expected, or mu too large (slip in m where cm "
                                                    "is expected)"
                                                  : "a velocity in km/s where m/s is expected"};
                      }},
              found);
    run_check(model, {[](const Subfault& s) { return s.density_kg_m3 > 0.0 && outside(s.density_kg_m3, plausible_density_kg_m3); },
                      [](const Subfault& s) {
                          const bool high = s.density_kg_m3 > plausible_density_kg_m3[1];
                          return Implausible{0, 0,
                                             "density of " + figure_text(s.density_kg_m3) + " kg/m^3, outside " +
                                                 range_text(plausible_density_kg_m3, "kg/m^3"),
                                             high ? "a density in g/m^3 or another unit where kg/m^3 is expected"
                                                  : "a density in g/cm^3 where kg/m^3 is expected"};
                      }},
              found);
    // Only subfaults with slip are judged, so a late onset on a row without slip passes.
    run_check(model, {[](const Subfault& s) { return s.slip_m > 0.0 && s.onset_s > plausible_onset_s; },
                      [](const Subfault& s) {
                          return Implausible{0, 0,
                                             "onset of " + figure_text(s.onset_s) + " s, later than " + figure_text(plausible_onset_s) +
                                                 " s (the moment-rate files hold every sample until then)",
                                             "an onset in ms where s is expected"};
                      }},
              found);
    if (model.stated_moment_nm > 0.0) {
        double total = 0.0;
        for (const Subfault& s : model.subfaults) total += s.moment_nm();
        const double ratio = total / model.stated_moment_nm;
        if (outside(ratio, plausible_moment_over_stated))
            found.push_back({0, 0,
                             "the rows give " + figure_text(ratio) + " of the stated Mo (" + figure_text(total) + " against " +
                                 figure_text(model.stated_moment_nm) + " N m)",
                             moment_ratio_cause(ratio)});
    }
    check_pulse_lengths(model, found);
    return found;
}

std::string implausible_text(const std::string& file, const Implausible& item) {
    // A line of 0 leaves out the ':LINE' part and a count of 0 leaves out the subfault count,
    // which the moment check's item relies on. Each text ends with the cause and a question mark.
    std::string text = file + (item.line > 0 ? ":" + std::to_string(item.line) : std::string()) + ": " + item.what;
    if (item.count > 0) text += ", in " + count_text(item.count, "subfault", "subfaults");
    return text + ": " + item.cause + "?";
}

}  // namespace exp_slipv
