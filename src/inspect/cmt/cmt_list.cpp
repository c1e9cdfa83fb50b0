/*
 * Reads a CMTSOLUTION list line by line as the solver does and records what it finds wrong. Lines
 * streams the bytes from the ReadBytes callback; ListReader holds the first lines until it can
 * choose between 13- and 14-line blocks, then places each line by its position in its block: the
 * PDE line, twelve labelled values and, in 14-line blocks, a function file name. At each block's
 * last line the source is turned into Harvard form, measured, checked and stored.
 * looks_like_cmt_list and tells_cmt_list judge a file's head before any reading.
 */
#include "inspect/cmt/cmt_list.hpp"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <sstream>

#include "cmtsolution/gaussian_rate.hpp"

namespace exp_slipv {

namespace {

// The solver reads a line into 256 characters.
constexpr std::size_t longest_line = 256;
// Lines looked at to tell a list by its content.
constexpr int head_lines = 4;
// Bytes asked of the reader each time Lines runs out of whole lines.
constexpr std::size_t read_size = 1 << 16;
// The PDE line's fields after the catalogue code: the date and time, the
// hypocentre, mb and Ms.
constexpr std::size_t pde_numbers = 11;
// A code glued to the year ("PDEW2015"): the solver skips 4 characters.
constexpr std::size_t code_width = 4;
// Past this share of the largest deviatoric eigenvalue a tensor is not a
// double couple: a list of double couples, printed to 8 digits, keeps
// to 1e-7.
constexpr double far_from_double_couple = 0.05;

// The labels of lines 2 to 13, and the other spellings the solvers write.
struct Label {
    const char* name;
    const char* other;
};
constexpr std::array<Label, 12> labels{{{"event name", nullptr},
                                        {"time shift", nullptr},
                                        {"half duration", nullptr},
                                        {"latorUTM", "latitude"},
                                        {"longorUTM", "longitude"},
                                        {"depth", nullptr},
                                        {"Mrr", nullptr},
                                        {"Mtt", nullptr},
                                        {"Mpp", nullptr},
                                        {"Mrt", nullptr},
                                        {"Mrp", nullptr},
                                        {"Mtp", nullptr}}};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool same_words(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string_view label_of(std::string_view line) {
    const std::size_t colon = line.find(':');
    return colon == std::string_view::npos ? std::string_view() : trimmed(line.substr(0, colon));
}

// A number as a Fortran list-directed read takes it: the first word, a D
// exponent as an E.
std::optional<double> fortran_number(std::string_view word) {
    // A word longer than 64 characters is refused without being parsed.
    if (word.empty() || word.size() > 64) return std::nullopt;
    std::string text(word);
    // strtod takes only E, so Fortran's 1.5D+03 becomes 1.5e+03, which is 1500.
    for (char& c : text)
        if (c == 'd' || c == 'D') c = 'e';
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole word must be consumed and the value finite, so '12abc', 'inf' and 'nan' are
    // refused.
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Splits on any run of whitespace, so repeated spaces give no empty words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> list;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const std::size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) list.push_back(line.substr(start, i - start));
    }
    return list;
}

// The file's lines, one at a time, each without its line end.
class Lines {
public:
    explicit Lines(const ReadBytes& read) : read_(read) {}
    // A last line without '\n' is still returned, and an empty file gives no line at all.
    bool next(std::string& line) {
        for (;;) {
            const std::size_t end = buffer_.find('\n', start_);
            if (end != std::string::npos) {
                line.assign(buffer_, start_, end - start_);
                start_ = end + 1;
                return true;
            }
            if (at_end_) {
                if (start_ >= buffer_.size()) return false;
                line.assign(buffer_, start_, std::string::npos);
                start_ = buffer_.size();
                return true;
            }
            // Consumed lines are dropped before more is read, so the buffer holds only the
            // unfinished line and the new bytes.
            buffer_.erase(0, start_);
            start_ = 0;
            const std::size_t had = buffer_.size();
            buffer_.resize(had + read_size);
            const std::size_t got = read_(buffer_.data() + had, read_size);
            buffer_.resize(had + got);
            // A read of zero bytes marks the end; the next turn of the loop returns the tail, or
            // false if nothing is left.
            if (got == 0) at_end_ = true;
        }
    }

private:
    const ReadBytes& read_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool at_end_ = false;
};

class ListReader {
public:
    explicit ListReader(const CmtReading& reading) : reading_(reading) {}

    void line(std::string text, std::int64_t number) {
        // A CR before the line end is dropped, so CRLF files read like LF files.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (trimmed(text).empty()) list_.findings.add(CmtFinding::blank_line, number);
        // The finding records the full length; then only the first 256 characters are kept, as the
        // solver keeps them.
        if (text.size() > longest_line) {
            list_.findings.add(CmtFinding::long_line, number, std::to_string(text.size()) + " characters");
            text.resize(longest_line);
        }
        // Lines are held until there are two more than a 14-line block, enough for decide to see
        // where the second block starts.
        if (!decided_) {
            waiting_.push_back(std::move(text));
            if (waiting_.size() == cmt_block_lines_with_function + 2) decide();
            return;
        }
        take(text, number);
    }

    CmtList finish(std::int64_t lines) {
        // A list too short to fill the holding still gets its decision here.
        if (!decided_) decide();
        list_.lines = lines;
        // For example, 27 lines in 13-line blocks give "27 lines, 2 blocks of 13 and 1 lines
        // over"; an empty list is reported as well.
        if (lines % list_.block_lines != 0 || lines == 0)
            list_.findings.add(CmtFinding::line_count, lines,
                               std::to_string(lines) + " lines, " + std::to_string(lines / list_.block_lines) +
                                   " blocks of " + std::to_string(list_.block_lines) + " and " +
                                   std::to_string(lines % list_.block_lines) + " lines over");
        return std::move(list_);
    }

private:
    // Blocks of 14 where the line after the first block's 14th is the
    // next one's event name, or the list is one block of 14.
    void decide() {
        decided_ = true;
        const auto is_event_name = [&](std::size_t index) {
            return index < waiting_.size() && same_words(label_of(waiting_[index]), labels[0].name);
        };
        const bool fourteen = !is_event_name(cmt_block_lines + 1) &&
                              (is_event_name(cmt_block_lines_with_function + 1) ||
                               (waiting_.size() == cmt_block_lines_with_function && label_of(waiting_.back()).empty()));
        list_.block_lines = fourteen ? cmt_block_lines_with_function : cmt_block_lines;
        // The held lines are moved out and replayed through take, numbered 1, 2 and so on in the
        // order they came, now that block_lines is set.
        std::deque<std::string> lines = std::move(waiting_);
        for (std::int64_t n = 1; !lines.empty(); ++n) {
            take(lines.front(), n);
            lines.pop_front();
        }
    }

    void take(const std::string& text, std::int64_t number) {
        const int at = static_cast<int>((number - 1) % list_.block_lines);
        if (at == 0) {
            source_ = CmtSource{};
            source_.line = number;
            pde(text, number);
        } else if (at <= static_cast<int>(labels.size())) {
            value(text, number, at);
        } else {
            source_.function = std::string(trimmed(text));
        }
        // A source is stored only at its block's last line, so a trailing partial block is never
        // stored.
        if (at == list_.block_lines - 1) finish_source();
    }

    void pde(const std::string& text, std::int64_t number) {
        std::vector<std::string_view> w = words(text);
        // A code glued to the year, such as "PDEW2015", is split into "PDEW" and "2015" when its
        // fifth character is a digit.
        if (!w.empty() && w[0].size() > code_width && std::isdigit(static_cast<unsigned char>(w[0][code_width]))) {
            const std::string_view glued = w[0];
            w[0] = glued.substr(0, code_width);
            w.insert(w.begin() + 1, glued.substr(code_width));
        }
        CmtEventLine e;
        // Fewer than 12 words is reported; below 7 (the code plus the date and time) the block is
        // unusable, otherwise the missing numbers stay 0 and the others are read.
        if (w.size() < 1 + pde_numbers) {
            list_.findings.add(CmtFinding::pde_fields, number, std::to_string(w.size()) + " fields");
            if (w.size() < 7) {
                source_.usable = false;
                return;
            }
        }
        std::array<double, pde_numbers> v{};
        for (std::size_t i = 0; i < pde_numbers && i + 1 < w.size(); ++i) {
            const std::optional<double> x = number_of(w[i + 1]);
            if (!x) {
                list_.findings.add(CmtFinding::not_number, number, "'" + std::string(w[i + 1]) + "' in the PDE line");
                source_.usable = false;
                return;
            }
            v[i] = *x;
        }
        e.code = std::string(w[0]);
        // An integral value under 1e6 in magnitude, so the int casts that follow cannot overflow.
        const auto whole = [](double x) { return std::floor(x) == x && std::fabs(x) < 1e6; };
        bool valid = whole(v[0]) && whole(v[1]) && whole(v[2]) && whole(v[3]) && whole(v[4]);
        if (valid) {
            // Year, month, day, hour and minute are taken as ints; the seconds keep their
            // fraction.
            e.origin = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                        static_cast<int>(v[3]), static_cast<int>(v[4]), v[5], true};
            valid = valid_date_time(e.origin);
        }
        if (!valid) {
            list_.findings.add(CmtFinding::invalid_date, number);
            source_.usable = false;
            return;
        }
        e.lat_deg = v[6], e.lon_deg = v[7], e.depth_km = v[8], e.mb = v[9], e.ms = v[10];
        // Words past the 12th form the event name, joined by single spaces.
        for (std::size_t i = 1 + pde_numbers; i < w.size(); ++i) e.name += (e.name.empty() ? "" : " ") + std::string(w[i]);
        // Only the first line's PDE line, and only when it parsed, becomes the list's event.
        if (!list_.event && number == 1) list_.event = e;
    }

    static std::optional<double> number_of(std::string_view word) { return fortran_number(word); }

    void value(const std::string& text, std::int64_t number, int at) {
        const Label& expected = labels[static_cast<std::size_t>(at - 1)];
        const std::string_view label = label_of(text);
        // The label must match without regard to case, either spelling for latitude and longitude;
        // a mismatch is only reported, and the value is still taken by its position.
        if (!same_words(label, expected.name) && !(expected.other && same_words(label, expected.other)))
            list_.findings.add(CmtFinding::label_out_of_order, number,
                               (label.empty() ? std::string("no label") : "'" + std::string(label) + "'") + " where '" +
                                   expected.name + "' is due");
        if (at == 1) return;  // the event name is a word
        const std::size_t colon = text.find(':');
        // Without a colon the whole line is searched for the number.
        const std::string_view rest = colon == std::string::npos ? std::string_view(text) : std::string_view(text).substr(colon + 1);
        const std::vector<std::string_view> w = words(rest);
        // Only the first word counts, as in a list-directed read.
        const std::optional<double> x = w.empty() ? std::nullopt : fortran_number(w[0]);
        if (!x) {
            list_.findings.add(CmtFinding::not_number, number,
                               (w.empty() ? std::string("nothing") : "'" + std::string(w[0]) + "'") + " for " + expected.name);
            source_.usable = false;
            return;
        }
        // Indexed by at - 1 in the order of labels; the null slot for the event name is never
        // reached, since position 1 has returned.
        double* const fields[] = {nullptr,
                                  &source_.time_shift_s,
                                  &source_.half_duration_s,
                                  &source_.lat_deg,
                                  &source_.lon_deg,
                                  &source_.depth_km,
                                  &source_.tensor.mrr,
                                  &source_.tensor.mtt,
                                  &source_.tensor.mpp,
                                  &source_.tensor.mrt,
                                  &source_.tensor.mrp,
                                  &source_.tensor.mtp};
        *fields[at - 1] = *x;
    }

    void finish_source() {
        CmtSource& s = source_;
        const std::int64_t line = s.line;
        // The tensor is turned into Harvard form under the chosen convention before any figure is
        // derived from it.
        s.tensor = tensor_in_harvard(s.tensor, reading_.convention);
        s.axes = tensor_axes(s.tensor);
        // The moment is divided from dyne·cm into N·m.
        s.moment_nm = s.axes.moment / dyne_cm_per_newton_metre;
        // The checks run only for a usable block, so a block already refused is not also reported
        // for its zero or partial values.
        if (s.usable) {
            // Written as !(x > 0.0) so that a NaN moment is also reported.
            if (!(s.axes.moment > 0.0)) {
                list_.findings.add(CmtFinding::zero_tensor, line);
            } else if (s.axes.departure > far_from_double_couple) {
                std::ostringstream detail;
                detail << "the first " << s.axes.departure << " from one";
                list_.findings.add(CmtFinding::not_double_couple, line, detail.str());
            }
            if (s.depth_km < 0.0) list_.findings.add(CmtFinding::negative_depth, line);
            // This check is made only for 13-line blocks and a positive step.
            if (reading_.dt > 0.0 && list_.block_lines == cmt_block_lines &&
                s.half_duration_s < least_half_duration_steps * reading_.dt)
                list_.findings.add(CmtFinding::short_half_duration, line);
        }
        // Checked before the push, so an empty sources list means this is the first block.
        if (list_.block_lines == cmt_block_lines_with_function && list_.sources.empty() && s.function == "reuse")
            list_.findings.add(CmtFinding::reuse_in_first_block, line);
        // Unusable sources are stored too; later figures skip them by their usable flag.
        list_.sources.push_back(std::move(s));
    }

    CmtReading reading_;
    CmtList list_;
    CmtSource source_;
    bool decided_ = false;
    std::deque<std::string> waiting_;
};

}  // namespace

// The head is taken as a list when one of its first 4 lines is labelled "event name"; a UTF-8 byte
// order mark is skipped first.
bool looks_like_cmt_list(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
    for (int n = 0; n < head_lines && !head.empty(); ++n) {
        const std::size_t end = head.find('\n');
        const std::string_view line = head.substr(0, end);
        if (same_words(label_of(line), labels[0].name)) return true;
        if (end == std::string_view::npos) break;
        head.remove_prefix(end + 1);
    }
    return false;
}

// True at the 4th whole line, or at a whole line that follows a line with text; a head with fewer
// whole lines cannot tell, and an unfinished last line never counts.
bool tells_cmt_list(std::string_view head) {
    int lines = 0;
    bool text_seen = false;
    for (std::size_t end; (end = head.find('\n')) != std::string_view::npos; head.remove_prefix(end + 1)) {
        if (++lines >= head_lines || text_seen) return true;
        text_seen = !trimmed(head.substr(0, end)).empty();
    }
    return false;
}

CmtList read_cmt_list(const ReadBytes& read, const CmtReading& reading) {
    Lines lines(read);
    ListReader reader(reading);
    std::string text;
    std::int64_t count = 0;
    bool first = true;
    while (lines.next(text)) {
        // The byte order mark is dropped only from the first line; lines are numbered from 1,
        // blank lines included.
        if (first && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        first = false;
        reader.line(std::move(text), ++count);
        text.clear();
    }
    return reader.finish(count);
}

}  // namespace exp_slipv
