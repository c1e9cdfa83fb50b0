/*
 * Reads an FSP header's pulse and time-window settings. choose_fsp_pulse squeezes the SVF text and
 * tests it against known names in a fixed order. fsp_rise_values turns one rise time into the
 * option values that a given Shape accepts. fsp_windows finds a segment's TW columns and derives
 * their length and spacing from LEN, SHF and avTr. Each failure is a ModelError at the relevant
 * header line that tells the user what to give.
 */
#include "model/readers/fsp/fsp_pulse.hpp"

#include <cctype>
#include <cmath>

#include "model/model_error.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// avTr agrees with Ntw windows back to back when within this part.
constexpr double back_to_back_tolerance = 0.05;

// Upper case letters and digits only: "assym. cosine" -> "ASSYMCOSINE".
std::string squeezed(std::string_view text) {
    std::string s;
    // Each char is cast to unsigned char before isalnum and toupper, because passing them a
    // negative char is undefined.
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// SVFs that name no pulse: static models, or timing from elsewhere.
bool names_no_pulse(const std::string& s) {
    // The long markers match anywhere in the text, but EGF, NA, NONE and STATIC match only the
    // whole squeezed text, so they cannot fire inside longer names.
    return s.empty() || has(s, "GEODETIC") || has(s, "TSUNAMI") || s == "EGF" || has(s, "UNKNOWN") || has(s, "NOTAPPLICABLE") ||
           s == "NA" || s == "NONE" || s == "STATIC";
}

// Families defined only in their papers, and the shapes here that come
// closest to each.
struct PaperFamily {
    std::string_view key, closest;
};
// These keys are searched only after every supported name and the no-pulse names have failed, so
// they never shadow a supported pulse.
constexpr PaperFamily paper_families[] = {
    {"TANHYP", "hann or gaussian (a smooth bell)"},
    {"SMOOTHRAMP", "hann (a smoothed boxcar)"},
    {"PARABRAMP", "triangle"},
    {"SMOOTHSTEP", "hann or half-sine"},
    {"COMPOSITE", "liu (a composite of sines) or triangle"},
};

}  // namespace

// The first match wins, in this order: an explicit --shape, then triangle, boxcar, asymmetric
// cosine, Kostrov, the no-pulse names, the paper families, and otherwise an error. For example,
// 'Asymm. cosine' squeezes to ASYMMCOSINE, which contains both COS and ASYM.
FspPulse choose_fsp_pulse(const FspHeader& h, const ModelDefaults& d) {
    const std::string svf = squeezed(h.svf);
    const std::string named = "SVF '" + h.svf + "'";
    // This is dereferenced before any test, so d.pulse.shape must be non-null even when the SVF
    // names a pulse.
    const std::string command_line_pulse = "the command line's " + std::string(d.pulse.shape->name());
    if (d.pulse.shape_given) return {d.pulse.shape, true, "--shape=" + std::string(d.pulse.shape->name()) + " wins over the model's " + named};
    if (has(svf, "TRIANG")) return {find_shape("triangle"), false, named + ": triangle, RISE its duration"};
    if (has(svf, "BOXCAR")) return {find_shape("boxcar"), false, named + ": boxcar, RISE its duration"};
    if (has(svf, "COS") && (has(svf, "ASYM") || has(svf, "ASSYM")))
        return {find_shape("asymmetric-cosine"), false, named + ": asymmetric cosine, rise = fall = RISE/2"};
    // Kostrov is read as the regularized Yoffe function, whose smoothing comes only from the
    // command line; without it, the error names what to add.
    if (has(svf, "KOSTROV")) {
        if (d.pulse.values.find("smoothing") == nullptr)
            throw ModelError{h.svf_line, named + " is read as the regularized Yoffe function: give --shape=yoffe with its --smoothing "
                                                 "and a --rise (the rows' RISE replaces it)"};
        return {find_shape("yoffe"), false, named + ": regularized Yoffe function, RISE its rise tauR"};
    }
    if (names_no_pulse(svf))
        return {d.pulse.shape, true, named + " names no pulse: " + command_line_pulse + " (--shape)"};
    for (const PaperFamily& family : paper_families)
        if (has(svf, family.key))
            throw ModelError{h.svf_line, named + " is a family defined only in its paper; the closest shapes here: " +
                                             std::string(family.closest) + ": give --shape=NAME"};
    throw ModelError{h.svf_line, named + " is no pulse this program has: give --shape"};
}

// Asymmetric-cosine splits the rise into an equal rise and fall, and yoffe takes it as rise. Other
// shapes get it as duration, or else as rise-time, when their options list one; a shape with
// neither gets empty values. Example: a rise of 1.5 gives asymmetric-cosine a rise and fall of
// 0.75.
ShapeValues fsp_rise_values(const Shape& shape, double rise) {
    ShapeValues values;
    const auto takes = [&](std::string_view name) {
        for (const ShapeOption& o : shape.options())
            if (o.name == name) return true;
        return false;
    };
    if (shape.name() == "asymmetric-cosine") {
        const std::string half = short_number(rise / 2.0);
        values.set("rise", half);
        values.set("fall", half);
    } else if (shape.name() == "yoffe") {
        values.set("rise", short_number(rise));
    } else if (takes("duration")) {
        values.set("duration", short_number(rise));
    } else if (takes("rise-time")) {
        values.set("rise-time", short_number(rise));
    }
    return values;
}

// Scans TW1, TW2, and so on until the first absent number. A lone TW1 counts as no windows, since
// any() needs two, and it skips every timing check.
FspWindows fsp_windows(const FspHeader& h, const FspSegment& s) {
    FspWindows w;
    for (int k = 1;; ++k) {
        const std::optional<std::size_t> slip = s.column("TW" + std::to_string(k));
        if (!slip) break;
        w.slip_columns.push_back(*slip);
        std::optional<std::size_t> rake = s.column("RKTW" + std::to_string(k));
        if (!rake) rake = s.column("RAKETW" + std::to_string(k));
        // The rake column is pushed even when absent, so rake_columns stays index-aligned with
        // slip_columns.
        w.rake_columns.push_back(rake);
    }
    if (!w.any()) return w;
    const std::int64_t line = h.window_timing_line > 0 ? h.window_timing_line : s.column_line;
    const std::string columns = "TW1 ... TW" + std::to_string(w.slip_columns.size()) + " columns";
    // A missing, zero, negative or fsp_sentinel value counts as not given.
    const auto usable = [](const std::optional<double>& v) { return v && *v > 0.0 && !fsp_sentinel(*v); };
    if (!usable(h.window_length))
        throw ModelError{line, columns + " (line " + std::to_string(s.column_line) + ") need a window length, and LEN = " +
                                   (h.window_length ? short_number(*h.window_length) : std::string("nothing")) + " gives none"};
    w.length_s = *h.window_length;
    if (usable(h.window_shift)) {
        w.spacing_s = *h.window_shift;
        return w;
    }
    const double shift = h.window_shift.value_or(0.0);
    // Example: 3 windows with LEN 2 s need avTr within 0.05 x 6 = 0.3 s of 6 s. An avTr of 5.8
    // passes, 5.6 fails, and a missing avTr fails.
    if (shift == 999.0) {
        // "not known": back to back only where avTr says so.
        const double n = static_cast<double>(w.slip_columns.size());
        if (!(h.av_rise && std::fabs(*h.av_rise - n * w.length_s) <= back_to_back_tolerance * n * w.length_s))
            throw ModelError{line, columns + " with SHF = 999 (not known), and avTr is not " + short_number(n) + " x LEN: "
                                   "the windows' spacing is not given"};
    } else if (shift != 0.0) {
        throw ModelError{line, columns + " with SHF = " + short_number(shift) + ": not a spacing"};
    }
    w.spacing_s = w.length_s;  // back to back
    return w;
}

}  // namespace exp_slipv
