/*
 * Reads an FSP file line by line. Lines that begin with '%' after any blanks go to HeaderLines,
 * which fills the header and the list of segments; all other lines are subfault rows, read against
 * the last segment's column line. HeaderLines carries state from line to line: whether it is
 * inside the velocity-density structure, that structure's columns, the declared layer count, and
 * how many lines remain in which a shear modulus may still appear. A segment is opened by a
 * SEGMENT line, by an Nsbfs field when no segment is open or the last one has its columns, or by a
 * column line when there is none. Values that cannot be read throw ModelError with their line
 * number, and lines that can be passed over are recorded as decisions.
 */
#include "model/readers/fsp/fsp_file.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string_view>

#include "model/header_fields.hpp"
#include "model/model_error.hpp"
#include "source/shape.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

// A count the header declares: a whole number within reason.
constexpr double max_count = 1e8;
// Ntw is held to this bound instead of max_count.
constexpr double max_windows = 1000.0;
// A stated modulus is looked for this many lines after "shear modulus".
constexpr int modulus_lines = 4;
constexpr double default_modulus_unit_pa = 1e10;  // "[10**10 N/m^2]", the writers' only unit

// Upper-cases ASCII letters. Each char goes through unsigned char so that bytes above 127 do not
// reach toupper as negative values.
std::string upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// A whole word as a number.
std::optional<double> number_word(std::string_view word) { return whole_number(word); }

long count_of(double value, std::int64_t line, const char* what, double most = max_count) {
    // The test is negated so that a NaN, which fails every comparison, also throws. A value of
    // 12.0 gives 12, while 12.5, -1 and anything above most throw.
    if (!(value >= 0.0 && value <= most && value == std::floor(value)))
        throw ModelError{line, std::string(what) + " " + short_number(value) + ": not a whole number from 0 to " + short_number(most)};
    return static_cast<long>(value);
}

// A value left blank: "avVr =  km/s" gives the unit where the number was.
bool blank_value(std::string_view text) {
    // The comparison is made upper-cased, so 'km/s' and 'KM/S' both count as blank. 'KM/S.' with
    // its trailing dot is listed as a separate word.
    static constexpr std::array<std::string_view, 9> units = {"KM/S", "KM", "S", "NM", "N-M", "DEG", "HZ", "M", "KM/S."};
    const std::string u = upper(text);
    return std::find(units.begin(), units.end(), u) != units.end();
}

std::optional<double> header_number(const std::vector<HeaderField>& fields, std::string_view key, std::int64_t line) {
    const std::optional<std::string> text = field_value(fields, key);
    // A value that is absent, empty or only a unit gives nothing, while text that is present but
    // not a number throws. A blank field is therefore never mistaken for a bad one.
    if (!text || text->empty() || blank_value(*text)) return std::nullopt;
    const std::optional<double> v = number_with_unit(*text);
    if (!v) throw ModelError{line, std::string(key) + " '" + *text + "': not a number"};
    return v;
}

class HeaderLines {
public:
    explicit HeaderLines(FspFile& file) : f_(file), h_(file.header) {}

    void read(std::string_view body, std::int64_t number) {
        const std::vector<std::string_view> w = words(body);
        if (w.empty()) return;
        const std::string text = upper(body);
        // The order matters. Every line inside the modulus window is taken whole, so its numbers
        // are never read as fields. The subfault-point statement below does not return, so its
        // line still reaches the later readers. A column line ends the structure before
        // structure_line could claim it.
        if (look_for_modulus(w, text, number)) return;
        // "Coordinates are given for top-center of each subfault": a
        // statement about the rows.  A segment block's "coordinates of
        // top-center" names its reference point, not the rows.
        if (contains(text, "SUBFAULT") && (contains(text, "CENTER") || contains(text, "CENTRE")) && !contains(text, "HYPOCENT")) {
            // 'HYPOCENT' is excluded above because 'HYPOCENTER' contains 'CENTER'. Top-centre
            // wording gives top_centres, and any other mention of subfault centres gives centres.
            h_.row_points = contains(text, "TOP-CENT") || contains(text, "TOP CENT") ? FspRowPoints::top_centres : FspRowPoints::centres;
            h_.row_points_line = number;
        }
        if (contains(text, "VELOCITY-DENSITY STRUCTURE") || contains(text, "VELOCITY DENSITY STRUCTURE")) {
            in_structure_ = true;
            h_.structure_line = number;
            return;
        }
        if (column_line(body, w, number)) return;
        if (in_structure_ && structure_line(w, body, number)) return;
        fields(body, w, text, number);
    }

private:
    bool has_word(const std::vector<std::string_view>& w, std::string_view word) const {
        return std::any_of(w.begin(), w.end(), [&](std::string_view x) { return upper(x) == word; });
    }

    // "Crustal Model unknown for this model; assumed shear modulus:", then
    // "[10**10 N/m^2]" and " 3.30", on one line or the next few.
    bool look_for_modulus(const std::vector<std::string_view>& w, const std::string& text, std::int64_t number) {
        std::size_t from = 0;
        // A 'shear modulus' line opens a window of modulus_lines lines, itself included, resets
        // the unit to 1e10 Pa and scans from the word after the one that holds MODULUS. Take
        // 'assumed shear modulus:', '[10**10 N/m^2]' and '3.30' on three lines. The second line
        // sets the unit from the exponent after '**', and the third stores 3.3e10 Pa and closes
        // the window.
        if (contains(text, "SHEAR MODULUS")) {
            modulus_left_ = modulus_lines;
            modulus_unit_ = default_modulus_unit_pa;
            for (; from < w.size() && !contains(upper(w[from]), "MODULUS"); ++from) {
            }
            ++from;
        } else if (modulus_left_ == 0) {
            return false;
        }
        --modulus_left_;
        for (std::size_t i = from; i < w.size(); ++i) {
            std::string word(w[i]);
            std::erase_if(word, [](char c) { return c == '[' || c == ']' || c == ':' || c == ','; });
            if (const std::size_t power = word.find("**"); power != std::string::npos) {
                if (const std::optional<double> e = number_with_unit(std::string_view(word).substr(power + 2)))
                    modulus_unit_ = std::pow(10.0, *e);
                continue;
            }
            if (const std::optional<double> v = number_word(word)) {
                // Products that are zero, negative, NaN or infinite are refused.
                if (!(*v * modulus_unit_ > 0.0) || !std::isfinite(*v * modulus_unit_))
                    throw ModelError{number, "a shear modulus of " + short_number(*v * modulus_unit_) + " Pa: not a rigidity"};
                h_.stated_modulus_pa = *v * modulus_unit_;
                h_.modulus_line = number;
                modulus_left_ = 0;
                return true;
            }
        }
        return true;
    }

    // A column line: LAT and LON among its words, no "KEY = value" on it
    // ("X==EW" names a column).
    bool column_line(std::string_view body, const std::vector<std::string_view>& w, std::int64_t number) {
        std::string without_pairs(body);
        // '==' is removed first, so 'X==EW' still names a column while any single '=' marks a
        // field line.
        for (std::size_t at; (at = without_pairs.find("==")) != std::string::npos;) without_pairs.erase(at, 2);
        if (!has_word(w, "LAT") || !has_word(w, "LON") || contains(without_pairs, "=")) return false;
        // A file without a SEGMENT line gets its only segment here. Columns are stored
        // upper-cased, which FspSegment::column needs for its exact matches.
        if (f_.segments.empty()) f_.segments.push_back({});
        FspSegment& s = f_.segments.back();
        if (s.rows > 0) throw ModelError{number, "a second column line in segment " + std::to_string(f_.segments.size()) + ", after its rows"};
        s.columns.clear();
        for (std::string_view x : w) s.columns.push_back(upper(x));
        s.column_line = number;
        in_structure_ = false;
        return true;
    }

    bool structure_line(const std::vector<std::string_view>& w, std::string_view body, std::int64_t number) {
        // A layer header needs DEPTH together with S-VEL or S_VEL, and its words are stored
        // through normal_key. Until such a header appears, no line is read as a layer.
        if (has_word(w, "DEPTH") && (has_word(w, "S-VEL") || has_word(w, "S_VEL"))) {
            layer_columns_.clear();
            for (std::string_view x : w) layer_columns_.push_back(normal_key(x));
            h_.layers_have_density = layer_column({"DENS", "DENSITY"}).has_value();
            return true;
        }
        if (layer_columns_.empty()) return false;
        // "12,15" is a depth with a decimal comma: refused, not 12 km.
        if (number_word(w[0]) || decimal_comma(w[0])) {
            read_layer(w, number);
            return true;
        }
        // A layer row spoilt by stray characters: said, not guessed at.
        const bool numbers = std::any_of(w.begin(), w.end(), [](std::string_view x) { return number_word(x).has_value(); });
        // A line that holds numbers but also an '=' is left to the field reader; one without '='
        // is recorded as a decision and consumed.
        if (numbers && !contains(body, "=")) {
            f_.decisions.push_back({number, "medium", "a layer line that does not begin with its depth: skipped"});
            return true;
        }
        return false;
    }

    std::optional<std::size_t> layer_column(std::initializer_list<std::string_view> names) const {
        for (std::size_t i = 0; i < layer_columns_.size(); ++i)
            for (std::string_view n : names)
                if (layer_columns_[i] == n) return i;
        return std::nullopt;
    }

    void read_layer(const std::vector<std::string_view>& w, std::int64_t number) {
        const auto depth = layer_column({"DEPTH"}), vs = layer_column({"S_VEL"}), density = layer_column({"DENS", "DENSITY"});
        // The row must reach the furthest column used. With DEPTH, P-VEL, S-VEL and DENS at
        // indices 0 to 3, need is 4. An absent density counts as index 0.
        const std::size_t need = std::max({*depth, *vs, density.value_or(0)}) + 1;
        if (w.size() < need) throw ModelError{number, "a layer with " + std::to_string(w.size()) + " fields where the structure has " + std::to_string(need)};
        const auto value = [&](std::size_t i) {
            const std::optional<double> v = number_word(w[i]);
            if (!v) throw ModelError{number, "layer value '" + std::string(w[i]) + "': not a number"};
            return *v;
        };
        // Once the declared number of layers is held, further layer lines are dropped. The width
        // check above still applies to them, but their values are not parsed.
        if (layer_count_ && static_cast<long>(h_.layers.size()) >= *layer_count_) return;
        const FspLayer layer{value(*depth), value(*vs), density ? value(*density) : 0.0, number};
        // A NaN fails these tests and is refused along with negative values; zero passes.
        if (!(layer.vs_km_s >= 0.0) || !(layer.density_g_cm3 >= 0.0)) throw ModelError{number, "a layer with a negative S-VEL or DENS"};
        h_.layers.push_back(layer);
    }

    void fields(std::string_view body, const std::vector<std::string_view>& w, const std::string& text, std::int64_t number) {
        const std::vector<HeaderField> f = header_fields(body);
        const std::string tag = normal_key(w[0]);
        // Any first word that begins with SEGMENT opens a new segment, taking the strike and dip
        // from its line.
        if (tag.rfind("SEGMENT", 0) == 0) {
            FspSegment s;
            s.line = number;
            s.strike = header_number(f, "STRIKE", number);
            s.dip = header_number(f, "DIP", number);
            f_.segments.push_back(s);
            return;
        }
        if (tag == "EVENT" || tag == "EVENTTAG") {
            const std::size_t colon = body.find(':');
            // The text after the first colon is used, or nothing if there is no colon. The tag
            // keeps only its first word.
            const std::string_view after = colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
            if (tag == "EVENT") {
                h_.event_text = std::string(after);
                h_.event_line = number;
            } else if (const std::vector<std::string_view> name = words(after); !name.empty()) {
                h_.event_tag = std::string(name[0]);
            }
            return;
        }
        if (tag == "LOC") {
            h_.hypo_lat = header_number(f, "LAT", number);
            h_.hypo_lon = header_number(f, "LON", number);
            h_.hypo_depth = header_number(f, "DEP", number);
            h_.hypo_line = number;
        } else if (tag == "SIZE") {
            h_.stated_moment = header_number(f, "MO", number);
            h_.stated_mw = header_number(f, "MW", number);
        } else if (tag == "MECH") {
            h_.strike = header_number(f, "STRK", number);
            h_.dip = header_number(f, "DIP", number);
            h_.rake = header_number(f, "RAKE", number);
        } else if (tag == "RUPT") {
            h_.hyp_x_km = header_number(f, "HYPX", number);
            h_.hyp_z_km = header_number(f, "HYPZ", number);
            h_.av_rise = header_number(f, "AVTR", number);
            h_.av_velocity_km_s = header_number(f, "AVVR", number);
            h_.rupture_line = number;
        } else if (tag == "INVS") {
            invs(f, number);
        } else if (tag == "SVF") {
            svf(body, w, number);
        } else if (!f_.segments.empty() && f_.segments.back().columns.empty()) {
            // A segment block's own lines.
            FspSegment& s = f_.segments.back();
            // This branch is reached only while the last segment has no column line, so fields
            // among or after its rows are not taken as the segment's.
            if (auto v = header_number(f, "DX", number)) s.dx_km = v, s.dx_line = number;
            if (auto v = header_number(f, "DZ", number)) s.dz_km = v;
            if (tag == "LEN") {
                s.length_km = header_number(f, "LEN", number);
                s.width_km = header_number(f, "WID", number);
                s.size_line = number;
            }
        }
        // This is checked on every field line, whatever its tag. An Nsbfs after a segment's column
        // line starts the next segment; one before it sets the open segment's count.
        if (auto v = header_number(f, "NSBFS", number)) {
            if (f_.segments.empty() || !f_.segments.back().columns.empty()) f_.segments.push_back({});
            f_.segments.back().declared = count_of(*v, number, "Nsbfs");
        }
        if (contains(text, "NO. OF LAYERS")) {
            const std::size_t eq = body.find('=');
            // The count is the first word after the first '='. A line without '=' leaves
            // layer_count_ unchanged.
            const std::vector<std::string_view> after = words(body.substr(eq == std::string_view::npos ? body.size() : eq + 1));
            if (!after.empty()) {
                const std::optional<double> v = number_with_unit(after[0]);
                if (!v) throw ModelError{number, "No. of layers '" + std::string(after[0]) + "': not a number"};
                layer_count_ = count_of(*v, number, "No. of layers");
            }
        }
    }

    void invs(const std::vector<HeaderField>& f, std::int64_t number) {
        if (auto v = header_number(f, "NX", number)) h_.nx = static_cast<double>(count_of(*v, number, "Nx"));
        if (auto v = header_number(f, "NZ", number)) h_.nz = static_cast<double>(count_of(*v, number, "Nz"));
        if (auto v = header_number(f, "DX", number)) h_.dx_km = v, h_.dx_line = number;
        if (auto v = header_number(f, "DZ", number)) h_.dz_km = v;
        if (auto v = header_number(f, "NTW", number)) {
            h_.windows = static_cast<double>(count_of(*v, number, "Ntw", max_windows));
            h_.windows_line = number;
        }
        const std::optional<double> length = header_number(f, "LEN", number), shift = header_number(f, "SHF", number);
        // Length and shift are replaced together, so an INVS line that gives only one of them
        // clears the other.
        if (length || shift) {
            h_.window_length = length;
            h_.window_shift = shift;
            h_.window_timing_line = number;
        }
    }

    void svf(std::string_view body, const std::vector<std::string_view>& w, std::int64_t number) {
        const std::size_t colon = body.find(':');
        // Without a colon, the name starts after the tag word. 'SVF: Asymmetric cosine (two
        // parameters)' gives 'Asymmetric cosine', with the words joined by single spaces.
        const std::vector<std::string_view> after = words(colon == std::string_view::npos ? body.substr(w[0].size()) : body.substr(colon + 1));
        h_.svf.clear();
        // The name: the words before a parenthesised remark.
        for (std::string_view x : after) {
            if (x.front() == '(') break;
            if (!h_.svf.empty()) h_.svf += " ";
            h_.svf += x;
        }
        h_.svf_line = number;
    }

    FspFile& f_;
    FspHeader& h_;
    bool in_structure_ = false;
    // Set by 'No. of layers'; it caps how many layer lines are kept.
    std::optional<long> layer_count_;
    std::vector<std::string> layer_columns_;
    // The number of lines left in which a shear modulus may still appear, or 0 when none is
    // awaited.
    int modulus_left_ = 0;
    double modulus_unit_ = default_modulus_unit_pa;
};

void read_row(std::string_view line, std::int64_t number, FspFile& f) {
    FspSegment& s = f.segments.back();
    const std::vector<std::string_view> w = words(line);
    // Words beyond the column count are ignored; fewer words than columns throw.
    if (w.size() < s.columns.size())
        throw ModelError{number, std::to_string(w.size()) + " fields where the column line has " + std::to_string(s.columns.size())};
    std::vector<double> values;
    values.reserve(s.columns.size());
    for (std::size_t i = 0; i < s.columns.size(); ++i) {
        const std::optional<double> v = number_word(w[i]);
        if (!v) throw ModelError{number, s.columns[i] + " '" + std::string(w[i]) + "': not a number"};
        values.push_back(*v);
    }
    // rows, row_lines and row_segment grow together, so index i in each refers to the same row.
    f.rows.push_back(std::move(values));
    f.row_lines.push_back(number);
    f.row_segment.push_back(f.segments.size() - 1);
    ++s.rows;
    s.last_row_line = number;
}

}  // namespace

// Only the exact values -99 and 999 match.
bool fsp_sentinel(double v) { return v == -99.0 || v == 999.0; }

std::optional<std::size_t> FspSegment::column(std::string_view name) const {
    // The name must be given upper-cased, because columns are stored that way.
    const auto it = std::find(columns.begin(), columns.end(), name);
    if (it == columns.end()) return std::nullopt;
    return static_cast<std::size_t>(it - columns.begin());
}

FspFile read_fsp_file(LineReader& lines) {
    FspFile file;
    HeaderLines header(file);
    std::string_view line;
    std::int64_t skipped = 0;
    while (lines.next(line)) {
        const std::int64_t number = lines.line_number();
        std::size_t start = 0;
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
        // Lines of only spaces and tabs are skipped. '%' lines reach the header reader without the
        // '%' and without their leading blanks.
        if (start == line.size()) continue;
        if (line[start] == '%') {
            header.read(line.substr(start + 1), number);
            continue;
        }
        if (file.segments.empty() || file.segments.back().columns.empty()) {
            // A header line that lost its '%': no row can come before the
            // column line that names the row's fields.
            file.decisions.push_back({number, "header", "a line without '%' among the header lines, before the column line: skipped"});
            ++skipped;
            continue;
        }
        read_row(line, number, file);
    }
    if (file.rows.empty()) {
        if (skipped > 0) throw ModelError{file.decisions.back().line, "no subfault rows: no column line (% LAT LON ... SLIP ...) names these lines' fields"};
        throw ModelError{std::max<std::int64_t>(lines.line_number(), 1), "no subfault rows"};
    }
    return file;
}

}  // namespace exp_slipv
