/*
 * Turns a rupture model into CMTSOLUTION point-source lists. plan_cmtsolution gathers the point
 * sources, their Gaussians, the PDE line with its origin and magnitude, and the figures the
 * console reports. write_cmtsolution then writes the list in block order; where the layout has
 * external functions, it first plans them and then writes one function file for each block that
 * does not reuse source 1's. compare_gaussians writes the Gaussians' moment rate and spectrum
 * beside the model's and stores the agreement bands in the figures, which
 * cmtsolution_console_lines turns into text. The plan must come first, since every later call
 * reads its sources, Gaussians, dt and figures.
 */
#include "rupture/cmtsolution_output.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cmtsolution/moment_function.hpp"
#include "moment/corner_fit.hpp"
#include "parallel/parallel.hpp"
#include "parallel/progress.hpp"
#include "rupture/moment_rate.hpp"
#include "tables/csv_rows.hpp"
#include "textio/byte_output.hpp"
#include "textio/folder_replacement.hpp"
#include "textio/units.hpp"
#include "wording/count_text.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// Converts N m to the tensor's dyne cm: 1 N m is 1e7 dyne cm.
constexpr double dyne_cm_per_nm = 1e7;
// The number of blocks formatted as one piece of the pipeline; 1200 sources make (1200 + 511) /
// 512 = 3 pieces.
constexpr std::size_t blocks_per_piece = 512;
// The two tolerances are handed to gaussian_bands in this order, so bands[0] is the 1 % band and
// bands[1] the 10 % band.
constexpr double one_percent = 0.01, ten_percent = 0.10;
// The spectra beside each other at this many frequencies a decade.
constexpr double spectrum_points_per_decade = 20.0;
constexpr const char* function_file_prefix = "stf_";
// Block numbers are zero-padded to this width, so block 42 names stf_000042; a longer number is
// kept whole.
constexpr int function_number_width = 6;

// Removes the directories and the last extension, but a leading dot stays: "/a/m.srf" gives "m"
// and "/a/.model" gives ".model".
std::string stem_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The model's own tag where it is a name, not a date.
std::string event_name(const RuptureModel& model, const std::string& model_path) {
    const std::string& tag = model.event_tag;
    // A tag with a colon, or one read as an ISO date-time, is taken as a date, and the file's stem
    // names the event instead.
    if (!tag.empty() && tag.find(':') == std::string::npos && !iso_date_time(tag)) return cmt_word(tag);
    return cmt_word(stem_of(model_path));
}

std::string date_text(const DateTime& when) {
    char text[48];
    // The seconds are floored to hundredths first, so that %05.2f cannot round 59.999 up to 60.00;
    // it prints 59.99.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%05.2f", when.year, when.month, when.day, when.hour, when.minute,
                  std::floor(when.second * 100.0) / 100.0);
    return text;
}

// The origin and where it comes from: the command line's, else the
// model's, else a placeholder.
DateTime choose_origin(const RuptureModel& model, const CmtChoices& choices, CmtFigures& f) {
    // The command line's time wins, but the source text still quotes the model's own time so the
    // two can be compared.
    if (choices.origin_time) {
        f.origin_source = "--origin-time";
        if (model.origin) f.origin_source += " (the model's Event line, line " + std::to_string(model.origin->line) + ", states " + date_text(model.origin->time) + ")";
        return *choices.origin_time;
    }
    if (model.origin) {
        f.origin_source = "the model's Event line (line " + std::to_string(model.origin->line) + ")";
        // A date-only Event line gives midnight, and the source text says so.
        if (!model.origin->time.time_given) f.origin_source += ", a date without a time of day: 00:00:00";
        return model.origin->time;
    }
    f.origin_source = "none in the model: a placeholder the solver reads; give --origin-time for the event's";
    return placeholder_origin;
}

std::string numbered(std::size_t number) {
    std::string text = std::to_string(number);
    if (text.size() < function_number_width) text.insert(0, function_number_width - text.size(), '0');
    return text;
}

// Compares pulses by pointer and weights exactly, term by term in order; the same terms in another
// order count as a different pulse.
bool same_pulse(const PointSource& a, const PointSource& b) {
    if (a.terms.size() != b.terms.size()) return false;
    for (std::size_t k = 0; k < a.terms.size(); ++k)
        if (a.terms[k].pulse != b.terms[k].pulse || a.terms[k].weight != b.terms[k].weight) return false;
    return true;
}

// The block order of a list: the model's, or for reuse the earliest
// source first, so that every other's time shift after it is >= 0.
std::vector<std::size_t> block_order(const CmtPlan& plan, const RuptureModel& model, bool reuse) {
    std::vector<std::size_t> order(plan.sources.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Without reuse, or with no sources, the model's order is kept.
    if (!reuse || order.empty()) return order;
    const auto earliest = std::min_element(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return plan.sources[a].onset_s(model) < plan.sources[b].onset_s(model);
    });
    // Only the earliest source moves to the front, and the others keep their relative order: with
    // the earliest at 3, the order 0 1 2 3 4 becomes 3 0 1 2 4. Of tied onsets, min_element picks
    // the first.
    std::rotate(order.begin(), earliest, earliest + 1);
    return order;
}

// What each block of a list with function files names, and the functions'
// length.
struct FunctionPlan {
    std::vector<std::string> lines;       // the 14th line of each block, in block order
    std::vector<FunctionTiming> timings;  // of each block's source
    // False where the block reads "reuse" and has no file of its own; write_functions picks the
    // blocks to write from this.
    std::vector<bool> own_file;
    double start_s = 0.0;                 // the grid's start: the earliest onset
    std::int64_t values = 0;              // in every file
    std::int64_t values_needed = 0;       // to reach 1 in every file
    std::size_t files = 0, reused = 0;
    double largest_rounding_s = 0.0;      // of a reused source's onset
};

FunctionPlan plan_functions(const CmtPlan& plan, const std::vector<std::size_t>& order, const RuptureModel& model,
                            const PulsePlans& plans, const CmtChoices& choices) {
    FunctionPlan fp;
    // Finds the earliest onset over all blocks, which becomes the grid's zero, so every timing's
    // onset_s is >= 0.
    double earliest = 0.0;
    for (std::size_t k = 0; k < order.size(); ++k)
        earliest = k == 0 ? plan.sources[order[k]].onset_s(model) : std::min(earliest, plan.sources[order[k]].onset_s(model));
    fp.start_s = earliest;
    std::int64_t needed = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const PointSource& s = plan.sources[order[k]];
        // The records end where the SRF's samples and the moment rate's
        // file count the pulse whole.
        FunctionTiming timing{s.onset_s(model) - earliest, 0.0};
        for (const PulseTerm& t : s.terms) timing.end_s = std::max(timing.end_s, plans.of(*t.pulse).end_time());
        // Block 1 always gets its own file; a later block reuses it only if its pulse terms equal
        // block 1's exactly.
        const bool reused = choices.reuse && k > 0 && same_pulse(s, plan.sources[order[0]]);
        if (reused) {
            // Source 1's function moved by whole steps.
            const double after_first = timing.onset_s - fp.timings[0].onset_s;
            // For example, after_first = 0.237 s with dt = 0.05 gives 4.74, which rounds to 5
            // steps and a rounding of 0.013 s. That block then needs 5 more values than source 1's
            // own function.
            const double steps = std::nearbyint(after_first / plan.dt);
            fp.largest_rounding_s = std::max(fp.largest_rounding_s, std::fabs(after_first - steps * plan.dt));
            needed = std::max(needed, static_cast<std::int64_t>(steps) + function_values_needed(fp.timings[0], plan.dt));
            fp.lines.push_back("reuse");
            ++fp.reused;
        } else {
            needed = std::max(needed, function_values_needed(timing, plan.dt));
            fp.lines.push_back(choices.function_path + "/" + function_file_prefix + numbered(k + 1));
            ++fp.files;
        }
        fp.own_file.push_back(!reused);
        fp.timings.push_back(timing);
    }
    fp.values_needed = needed;
    // Every file is padded to --steps where that asks for more than the functions need; it is
    // never cut below the need.
    fp.values = std::max(needed, choices.steps);
    return fp;
}

// What the console and the report say of the function files.
void record_functions(CmtFigures& f, const FunctionPlan& fp, const CmtChoices& choices, const std::vector<std::size_t>& order) {
    f.functions = true;
    f.function_path = choices.function_path;
    f.function_files = fp.files;
    f.reused = fp.reused;
    f.largest_rounding_s = fp.largest_rounding_s;
    f.values = fp.values;
    f.values_needed = fp.values_needed;
    f.steps = choices.steps;
    // True when the reuse order moved a later model source to the front, which the console then
    // explains.
    f.first_moved = !order.empty() && order[0] != 0;
}

void write_list(int unit, const std::string& path, const CmtPlan& plan, const RuptureModel& model,
                const std::vector<std::size_t>& order, const FunctionPlan* functions, int threads) {
    textio::open_unit_replacing(unit, path);
    // Rounds the piece count up, so a last, shorter piece holds the remaining blocks; zero sources
    // give zero pieces.
    const std::size_t pieces = (order.size() + blocks_per_piece - 1) / blocks_per_piece;
    ordered_pipeline(
        pieces, threads,
        [&](std::size_t piece, std::string& text) {
            const std::size_t end = std::min(order.size(), (piece + 1) * blocks_per_piece);
            for (std::size_t k = piece * blocks_per_piece; k < end; ++k) {
                const PointSource& s = plan.sources[order[k]];
                const Subfault& sub = model.subfaults[s.subfault];
                CmtBlock b;
                // Block numbers are 1-based positions in block order, the same numbers the
                // function files carry.
                b.number = k + 1;
                // With function files the solver takes each onset from its
                // file, or for reuse from the time shift: the onset on the
                // files' grid, whose zero is the earliest onset (source 1's
                // where functions are reused).
                b.time_shift_s = functions ? functions->timings[k].onset_s : plan.gaussians[order[k]].time_shift_s;
                // The half duration always comes from the Gaussians, even when a function file
                // gives the shape.
                b.half_duration_s = plan.gaussians[order[k]].half_duration_s;
                b.lat_deg = sub.lat_deg, b.lon_deg = sub.lon_deg, b.depth_km = sub.depth_km;
                // The tensor uses the subfault's strike and dip with the source's own rake, so
                // split sources of one subfault differ only in rake and moment.
                b.tensor = double_couple(sub.strike_deg, sub.dip_deg, s.rake_deg, s.moment_nm * dyne_cm_per_nm);
                if (functions) b.function = functions->lines[k];
                append_block(text, plan.pde, plan.event_name, b);
            }
        },
        [&](std::size_t, const std::string& text) { textio::write_bytes(unit, text); });
    textio::close_unit(unit);
    textio::settle_early(unit);
}

void write_functions(const CmtPlan& plan, const std::vector<std::size_t>& order, const FunctionPlan& fp, int folder_unit,
                     const std::string& folder, int threads) {
    textio::open_folder_replacing(folder_unit, folder);
    // Only the blocks with their own files are written, and each keeps its block number, so with
    // reuse the names can skip: files for blocks 1 and 4 are stf_000001 and stf_000004.
    std::vector<std::size_t> with_file;
    for (std::size_t k = 0; k < order.size(); ++k)
        if (fp.own_file[k]) with_file.push_back(k);
    Progress progress("writing " + folder);
    ordered_pipeline(
        with_file.size(), threads,
        [&](std::size_t i, std::string& text) {
            const std::size_t k = with_file[i];
            // Each function is written with fp.values values, so all files have the same length.
            append_function(text, plan.sources[order[k]], fp.timings[k], plan.dt, fp.values);
        },
        [&](std::size_t i, const std::string& text) {
            textio::write_folder_file(function_file_prefix + numbered(with_file[i] + 1), text);
            progress.update(static_cast<double>(i + 1), static_cast<double>(with_file.size()));
        });
}

// The bins nearest 20 frequencies a decade, from the first to the last,
// each once: the model's exact spectrum is known there already.
std::vector<std::size_t> comparison_bins(std::size_t bins) {
    std::vector<std::size_t> list;
    // The loop ends only at a bin >= bins, which the growing power always reaches. Low frequencies
    // repeat: k = 0 to 3 round to bin 1, k = 4 to 7 to bin 2 and k = 8 to bin 3, and each bin is
    // kept once. Bin 0 is never listed.
    for (double k = 0.0;; k += 1.0) {
        const auto bin = static_cast<std::size_t>(std::llround(std::pow(10.0, k / spectrum_points_per_decade)));
        if (bin >= bins) break;
        if (list.empty() || bin > list.back()) list.push_back(bin);
    }
    return list;
}

}  // namespace

CmtPlan plan_cmtsolution(const RuptureModel& model, const PulsePlans& plans, const RuptureHypocentre& hypocentre,
                         const CmtChoices& choices, const std::string& model_path, int threads) {
    CmtPlan plan;
    plan.dt = plans.dt();
    plan.sources = point_sources(model, threads);
    // The Gaussians are built from the sources, so the sources must be filled first.
    plan.gaussians = gaussian_sources(model, plan.sources, plan.dt);
    CmtFigures& f = plan.figures;
    f.sources = plan.sources.size();
    f.solver_dt = plan.dt;
    // Counts each run of two or more adjacent sources of one subfault once. Subfaults 4 4 4 7
    // count 1, at i = 1; at i = 2 the source two back shares the subfault, so it is not counted
    // again.
    for (std::size_t i = 1; i < plan.sources.size(); ++i)
        f.split_subfaults += plan.sources[i].subfault == plan.sources[i - 1].subfault &&
                             (i < 2 || plan.sources[i - 2].subfault != plan.sources[i].subfault);
    for (const PointSource& s : plan.sources) f.scalar_moment_sum_nm += s.moment_nm;
    // The PDE line's magnitude is the rupture's: where a subfault is split,
    // the sources' scalar moments add up to more than its slip vector's.
    double total = 0.0;
    for (const Subfault& s : model.subfaults) total += s.moment_nm();

    CmtEvent event;
    event.origin = choose_origin(model, choices, f);
    f.origin = date_text(event.origin);
    event.lat_deg = hypocentre.lat_deg, event.lon_deg = hypocentre.lon_deg, event.depth_km = hypocentre.depth_km;
    // With no positive total moment the magnitude is 0, so moment_magnitude is never given a zero
    // moment.
    event.magnitude = total > 0.0 ? moment_magnitude(total) : 0.0;
    plan.event_name = event_name(model, model_path);
    event.name = plan.event_name;
    plan.pde = pde_line(event);

    // Half durations below this many steps are counted. f.widened++ == 0 marks the first such
    // source, whose line is kept, and the least half duration is tracked across all of them.
    const double least = least_half_duration_steps * plan.dt;
    for (std::size_t i = 0; i < plan.gaussians.size(); ++i) {
        const double half = plan.gaussians[i].half_duration_s;
        if (half >= least) continue;
        if (f.widened++ == 0) {
            f.widened_first_line = model.subfaults[plan.sources[i].subfault].line;
            f.least_half_duration_s = half;
        }
        f.least_half_duration_s = std::min(f.least_half_duration_s, half);
    }
    return plan;
}

void write_cmtsolution(const CmtListFiles& files, CmtPlan& plan, const PointSourceLayout& layout, const CmtInputs& in) {
    // Reordering for reuse happens only with external functions; a plain list keeps the model's
    // order.
    const std::vector<std::size_t> order = block_order(plan, in.model, layout.external_functions && in.choices.reuse);
    // Without function files, only the list is written, with time shifts from the Gaussians.
    if (!layout.external_functions) return write_list(files.unit, files.path, plan, in.model, order, nullptr, in.threads);
    // The function plan must exist before the list is written, since each block takes its time
    // shift and its function line from it.
    const FunctionPlan functions = plan_functions(plan, order, in.model, in.plans, in.choices);
    record_functions(plan.figures, functions, in.choices, order);
    write_list(files.unit, files.path, plan, in.model, order, &functions, in.threads);
    write_functions(plan, order, functions, files.folder_unit, files.folder, in.threads);
}

void compare_gaussians(const CmtComparisonFiles& files, CmtPlan& plan, const RuptureModel& model, const MomentRate& rate,
                       const MomentSpectrum& spectrum, int threads) {
    // The Gaussians' summed moment rate at the model's own sample times, one value per rate
    // sample.
    const std::vector<double> gaussians = gaussian_rate(plan.gaussians, rate, threads);
    csv_rows::write(files.rate_unit, files.rate_path, "time_s,model_Nm_per_s,gaussians_Nm_per_s\n", rate.rate.size(),
                    [&](std::string& out, std::size_t k) {
                        csv_rows::values(out, {moment_sample_time(rate, k), rate.rate[k], gaussians[k]});
                    });

    // The model's exact spectrum, or where a subfault is split in several
    // sources, that of the sources' own pulses: what the Gaussians stand for.
    const std::vector<double>& closed = spectrum.closed.empty() ? spectrum.sampled : spectrum.closed;
    const bool split = plan.figures.split_subfaults > 0;
    // Returns the reference amplitudes for bins first to first + count - 1. Unsplit, these are a
    // slice of closed; split, the sources are evaluated at j * df.
    const ExactBins exact = [&](std::size_t first, std::size_t count) {
        if (!split) return std::vector<double>(closed.begin() + static_cast<std::ptrdiff_t>(first),
                                               closed.begin() + static_cast<std::ptrdiff_t>(first + count));
        std::vector<double> frequencies;
        for (std::size_t j = first; j < first + count; ++j) frequencies.push_back(spectrum.df * static_cast<double>(j));
        return sources_amplitudes(model, plan.sources, frequencies, threads);
    };
    // With split subfaults the peak is taken from bin 0, at 0 Hz; otherwise it is the largest
    // closed amplitude.
    const double peak = split ? exact(0, 1).front() : *std::max_element(closed.begin(), closed.end());
    const std::vector<double> bands =
        gaussian_bands(plan.gaussians, exact, peak, closed.size(), spectrum.df, {one_percent, ten_percent}, threads);
    plan.figures.band_1_percent_hz = bands[0];
    plan.figures.band_10_percent_hz = bands[1];

    // The spectrum file holds only the log-spaced bins, not every bin of the transform.
    const std::vector<std::size_t> bins = comparison_bins(closed.size());
    std::vector<double> frequencies, model_amplitudes;
    for (const std::size_t k : bins) {
        frequencies.push_back(spectrum.df * static_cast<double>(k));
        if (!split) model_amplitudes.push_back(closed[k]);
    }
    // The split case's amplitudes at all listed frequencies come from one call.
    if (split) model_amplitudes = sources_amplitudes(model, plan.sources, frequencies, threads);
    const std::vector<double> gaussian_amplitude = gaussian_amplitudes_at_bins(plan.gaussians, bins, spectrum.df, threads);
    // The header names the reference the second column holds: the sources' pulses or the model.
    csv_rows::write(files.spectrum_unit, files.spectrum_path,
                    split ? "frequency_hz,sources_closed_form_Nm,gaussians_Nm\n" : "frequency_hz,model_closed_form_Nm,gaussians_Nm\n",
                    frequencies.size(),
                    [&](std::string& out, std::size_t j) {
                        csv_rows::values(out, {frequencies[j], model_amplitudes[j], gaussian_amplitude[j]});
                    });
}

std::vector<std::string> cmtsolution_console_lines(const CmtFigures& f) {
    std::vector<std::string> lines;
    // The split note appears only when some subfault became several sources, and it gives the
    // sources' summed scalar moment.
    lines.push_back(" CMTSOLUTION sources = " + std::to_string(f.sources) +
                    (f.split_subfaults > 0 ? ", " + count_text(f.split_subfaults, "subfault", "subfaults") +
                                                 " whose slip along and across the rake differ in time written as more than one" +
                                                 ": their scalar moments sum to " + figure_text(f.scalar_moment_sum_nm) +
                                                 " N m, the M0 the solver prints; their tensors summed at each place are M0 above"
                                           : std::string()));
    lines.push_back(" Origin (UTC) = " + f.origin + ", from " + f.origin_source);
    // Appears only when some Gaussian's half duration fell below the solver's least.
    if (f.widened > 0)
        lines.push_back(" Half durations under 5 DT = " + short_number(least_half_duration_steps * f.solver_dt) + " s: " +
                        count_text(f.widened, "source", "sources") + ", the first at line " +
                        std::to_string(f.widened_first_line) + ", the least " + short_number(f.least_half_duration_s) +
                        " s; SPECFEM3D raises them to 5 DT, which smooths their moment rate");
    // A negative band means no bin agreed, not even at 0 Hz.
    const auto band = [](double hz) { return hz < 0.0 ? std::string("not even at 0 Hz") : "up to " + figure_text(hz) + " Hz"; };
    const std::string reference = f.split_subfaults > 0 ? "the sources' own pulses'" : "the model's";
    lines.push_back(" The Gaussians' moment-rate spectrum keeps within 1 % of " + reference + " " + band(f.band_1_percent_hz) +
                    ", within 10 % " + band(f.band_10_percent_hz) +
                    "; above that band give each source its own function (--export=cmtsolution-stf)");
    if (f.functions) {
        lines.push_back(" Function files = " + std::to_string(f.function_files) + ", " + std::to_string(f.values) +
                        " values each, named " + f.function_path + "/" + function_file_prefix + "NNNNNN in the blocks");
        // Shown only when --steps padded the files beyond what the functions need.
        if (f.values > f.values_needed)
            lines.push_back(" The functions reach 1 within " + std::to_string(f.values_needed) + " values; --steps pads them");
        // A --steps of 0 draws no warning. One below the need is warned of, since the files still
        // hold every needed value.
        if (f.steps > 0 && f.steps < f.values_needed)
            lines.push_back(" --steps=" + std::to_string(f.steps) + " is under the " + std::to_string(f.values_needed) +
                            " values the functions need to reach 1: the files hold them all, and a run of " +
                            std::to_string(f.steps) + " steps ends before every source has released its moment");
        // Reports the largest onset rounding, and explains the reorder when the first block is not
        // the model's first source.
        if (f.reused > 0)
            lines.push_back(" Sources that reuse source 1's function = " + std::to_string(f.reused) +
                            ", their onsets rounded to a whole step by at most " + short_number(f.largest_rounding_s) + " s" +
                            (f.first_moved ? "; the earliest source is put first, so that every time shift after it is >= 0" : ""));
    }
    return lines;
}

}  // namespace exp_slipv
