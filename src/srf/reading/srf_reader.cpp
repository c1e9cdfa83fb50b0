/*
 * Parses SRF text in two layers. FieldStream walks the chunks' pre-split fields and pieces, counts
 * lines, and reports each line's facts to the visitor as the line ends. SrfGrammar pulls fields
 * from FieldStream in the order the grammar needs: an optional version, then PLANE and POINTS
 * blocks. Each point record goes to the visitor as soon as it is complete, and its contents are
 * overwritten by the next record.
 */
#include "srf/reading/srf_reader.hpp"

#include <cctype>
#include <cmath>
#include <optional>
#include <string_view>

#include "parallel/cancellation.hpp"
#include "model/model_error.hpp"

namespace exp_slipv {

namespace {

// A point's first line holds LON LAT DEP STK DIP AREA TINIT DT, plus VS and DEN in the 10-field
// form.
constexpr int point_fields_1 = 8;
constexpr int point_fields_2 = 10;
constexpr int plane_fields = 11;  // ELON ELAT NSTK NDIP LEN WID, STK DIP DTOP SHYP DHYP
// These are in file order; the indices below pick from this list and from read_plane's fields
// array alike.
constexpr const char* plane_names[plane_fields] = {"ELON", "ELAT", "NSTK", "NDIP", "LEN", "WID", "STK", "DIP", "DTOP", "SHYP", "DHYP"};
constexpr int plane_elon = 0, plane_elat = 1, plane_nstk = 2, plane_ndip = 3, plane_len = 4, plane_wid = 5;
constexpr int plane_stk = 6, plane_dip = 7, plane_dtop = 8, plane_shyp = 9, plane_dhyp = 10;

// A NaN value is taken to mean the text did not parse as a number, so word() tells words from
// numbers.
struct Field {
    double value = 0.0;
    std::string text;
    std::int64_t line = 0;
    bool word() const { return std::isnan(value); }
};

// `word` must be given in upper case; clearing bit 0x20 of each text byte lets "plane" and "Plane"
// both match "PLANE".
bool same_word(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] & ~0x20) != word[i]) return false;  // upper case
    return true;
}

// A field quoted in a report: its first 40 bytes, those that are not
// printable ASCII written as \xNN, so that a binary file's bytes never
// reach the terminal.
std::string shown(std::string_view text) {
    constexpr std::size_t longest = 40;
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "'";
    for (const char c : text.substr(0, longest)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            // The high nibble comes first, then the low one: byte 0x1b is shown as \x1b.
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    // A field longer than 40 bytes is cut and shows "..." before the closing quote.
    return out + (text.size() > longest ? "...'" : "'");
}

// The fields of the text in order, with their lines; the lines' own facts
// go to the visitor as each line ends.
class FieldStream {
public:
    FieldStream(TextChunks& chunks, SrfVisitor& visitor) : chunks_(chunks), visitor_(visitor) {}

    // Reads the next field without consuming it. ready() may move through later pieces and chunks
    // first, so even a peek can send line facts and progress to the visitor.
    bool peek(Field& field) {
        if (!ready()) return false;
        field.value = chunk_->values[next_];
        field.text = std::string(chunk_->field_text(next_));
        field.line = line_;
        return true;
    }
    bool next(Field& field) {
        if (!peek(field)) return false;
        ++next_;
        return true;
    }
    // The next field as a finite number; false at the end of the file.
    // `what`, where given, names it in a refusal.
    bool number(double& value, std::int64_t* line = nullptr, const char* what = nullptr) {
        if (!ready()) return false;
        value = chunk_->values[next_];
        // A word or an infinity throws here; false from this method only ever means the end of the
        // file.
        if (!std::isfinite(value)) refuse_field(what);
        if (line) *line = line_;
        ++next_;
        return true;
    }
    // The next field as a whole number in [0, limit]; `what` names it.
    bool count(std::int64_t& value, const char* what, std::int64_t limit, std::int64_t* line = nullptr) {
        if (!ready()) return false;
        const double v = chunk_->values[next_];
        const std::string_view text = chunk_->field_text(next_);
        if (!std::isfinite(v)) refuse_field(what);
        const std::string named = std::string(what) + " " + shown(text);
        // The checks run in order: fraction, then sign, then limit. For example, "-1.5" is
        // reported as not a whole number.
        if (v != std::floor(v)) throw ModelError{line_, named + " is not a whole number"};
        if (v < 0.0) throw ModelError{line_, named + " is negative"};
        if (v > static_cast<double>(limit)) throw ModelError{line_, named + " is more than " + std::to_string(limit)};
        // After skipping leading '+' signs, an all-digit field of two or more digits that starts
        // with 0, such as "007" or "+05", is reported. A lone "0" or "0.5" is not.
        const std::size_t digits = text.find_first_not_of("+");
        if (text.size() > digits + 1 && text[digits] == '0' && text.find_first_not_of("0123456789", digits) == std::string_view::npos)
            visitor_.leading_zero(line_, std::string(text));
        // The cast cannot lose anything, since v is by now a whole number in [0, limit].
        value = static_cast<std::int64_t>(v);
        if (line) *line = line_;
        ++next_;
        return true;
    }
    // Up to n numbers into out; fewer only at the end of the file.
    // samples: they are slip rates, and their lines are sample lines.
    std::size_t numbers(double* out, std::size_t n, bool samples = false) {
        std::size_t got = 0;
        while (got < n && ready()) {
            const TextPiece& piece = chunk_->pieces[piece_];
            // Takes no more than what remains of the current piece, so each pass copies one
            // contiguous run of values; the loop then lets ready() cross into the next piece or
            // chunk.
            const std::size_t take = std::min<std::size_t>(n - got, piece.first_field + piece.fields - next_);
            const double* from = chunk_->values.data() + next_;
            bool finite = true;
            for (std::size_t i = 0; i < take; ++i) {
                out[got + i] = from[i];
                finite &= std::isfinite(from[i]);
            }
            if (!finite) {
                while (std::isfinite(chunk_->values[next_])) ++next_;
                refuse_field();
            }
            next_ += static_cast<std::uint32_t>(take);
            got += take;
            // Only a line from which a sample was actually taken counts as a sample line for
            // blank_at_line_end.
            line_has_samples_ |= samples && take > 0;
        }
        return got;
    }
    std::int64_t line() const { return line_; }

private:
    // NaN means the text did not parse, so a word is reported; any other non-finite value, an
    // infinity, is reported as not finite.
    [[noreturn]] void refuse_field(const char* what = nullptr) {
        const std::string_view text = chunk_->field_text(next_);
        if (std::isnan(chunk_->values[next_]))
            throw ModelError{line_, what ? std::string(what) + " " + shown(text) + ": not a number" : shown(text) + " where a number must be"};
        throw ModelError{line_, shown(text) + " is not a finite number"};
    }

    // True when a field is next, the stream standing on it.
    bool ready() {
        for (;;) {
            // Fields inside a chunk are served piece by piece, and none are served from a comment
            // line. At a piece's end its bytes count toward the line, and the next piece takes
            // over.
            if (chunk_ && piece_ < chunk_->pieces.size()) {
                const TextPiece& piece = chunk_->pieces[piece_];
                if (!in_comment_ && next_ < piece.first_field + piece.fields) return true;
                end_piece(piece);
                if (++piece_ < chunk_->pieces.size()) start_piece(chunk_->pieces[piece_]);
                continue;
            }
            // Progress is reported once per used-up chunk, and cancellation is checked before each
            // new chunk is fetched.
            if (chunk_) visitor_.progress(chunks_.bytes_given());
            throw_if_cancelled();
            chunk_ = chunks_.next();
            if (!chunk_) {
                // When no chunk is left, end_text closes a last line that had no line end, so its
                // facts are still reported.
                end_text();
                return false;
            }
            if (chunk_->oversized_field)
                throw ModelError{line_, "a field longer than " + std::to_string(chunks_.chunk_size()) + " bytes"};
            piece_ = 0;
            if (!chunk_->pieces.empty()) start_piece(chunk_->pieces[0]);
        }
    }
    // Comment state is decided only where a line starts. A piece that continues a line keeps that
    // line's state, so a comment line's fields stay skipped across chunk boundaries.
    void start_piece(const TextPiece& piece) {
        next_ = piece.first_field;
        if (piece.starts_line) {
            in_comment_ = piece.comment;
            if (in_comment_) visitor_.comment_line(line_);
        }
    }
    // Line length adds up the byte spans of the pieces, and last_char_ carries the line's final
    // byte across pieces, so a trailing blank is found even in a line split between chunks.
    void end_piece(const TextPiece& piece) {
        line_length_ += piece.end - piece.begin;
        if (piece.end > piece.begin) last_char_ = chunk_->bytes[piece.end - 1];
        if (piece.ends_line) end_line();
    }
    void end_line() {
        // Reports the line's facts first, then resets every per-line field so that the next line
        // starts fresh.
        if (line_length_ >= long_line_characters) visitor_.long_line(line_, line_length_);
        if (line_length_ > 0 && (last_char_ == ' ' || last_char_ == '\t'))
            visitor_.blank_at_line_end(line_, line_has_samples_);
        ++line_;
        line_has_samples_ = false;
        line_length_ = 0;
        last_char_ = '\n';
        in_comment_ = false;
    }
    void end_text() {
        if (line_length_ > 0) end_line();  // a last line without its end
    }

    TextChunks& chunks_;
    SrfVisitor& visitor_;
    const TextChunk* chunk_ = nullptr;
    std::size_t piece_ = 0;
    std::uint32_t next_ = 0;  // the next field of the chunk
    // Lines are counted from 1; 0 in a ModelError means no line applies.
    std::int64_t line_ = 1;
    std::uint64_t line_length_ = 0;
    char last_char_ = '\n';
    bool in_comment_ = false;
    bool line_has_samples_ = false;
};

// A descent parser over FieldStream: each read_* method consumes just the fields of its construct
// and sends what it finds to the visitor.
class SrfGrammar {
public:
    SrfGrammar(TextChunks& chunks, SrfVisitor& visitor) : in_(chunks, visitor), visitor_(visitor) {}

    void read() {
        Field field;
        if (!in_.peek(field)) throw ModelError{0, "no SRF here: the file holds no fields"};
        read_version(field);
        // After the version, every top-level field must be the word PLANE or POINTS. A POINTS
        // block ends only at a word or at the end of the file, so only leftover numbers after a
        // PLANE block reach the throw.
        while (in_.peek(field)) {
            if (same_word(field.text, "PLANE"))
                read_plane();
            else if (same_word(field.text, "POINTS"))
                read_block();
            else
                throw ModelError{field.line, shown(field.text) + " where PLANE or POINTS must be"};
        }
    }

private:
    // The first field decides. A word means there is no version line; it must itself be PLANE or
    // POINTS and is left unread for read(). A number is the version and must stand alone on its
    // line.
    void read_version(const Field& first) {
        if (first.word()) {
            // "2,0": a version with a decimal comma, not a word.
            if (!first.text.empty() && std::isdigit(static_cast<unsigned char>(first.text[0])))
                throw ModelError{first.line, "version " + shown(first.text) + ": not a number"};
            if (!same_word(first.text, "PLANE") && !same_word(first.text, "POINTS"))
                throw ModelError{first.line, shown(first.text) + " where the version, PLANE or POINTS must be"};
            visitor_.version("", 0);
            return;
        }
        Field version, after;
        in_.next(version);
        if (!std::isfinite(version.value)) throw ModelError{version.line, shown(version.text) + " is not a finite number"};
        // Any field on the version's line makes the version line invalid, even a valid PLANE
        // keyword.
        if (in_.peek(after) && after.line == version.line)
            throw ModelError{version.line, "the version line holds more than the version: " + shown(after.text)};
        visitor_.version(version.text, version.line);
    }

    void read_plane() {
        Field keyword;
        in_.next(keyword);
        // PLANE may come only once and only before any POINTS block; a later POINTS block is still
        // allowed.
        if (seen_points_) throw ModelError{keyword.line, "a PLANE block after the points"};
        if (seen_plane_) throw ModelError{keyword.line, "a second PLANE block"};
        seen_plane_ = true;
        std::int64_t segments = 0;
        // count() returns false only at the end of the file; a bad count throws from inside it.
        if (!in_.count(segments, "PLANE", max_srf_count)) throw ModelError{keyword.line, "the file ends in its PLANE line"};
        for (std::int64_t s = 0; s < segments; ++s) {
            // Each segment has 11 fields in plane_names order. NSTK and NDIP are checked as
            // counts, and the other nine as finite numbers.
            double fields[plane_fields] = {};
            for (int f = 0; f < plane_fields; ++f) {
                bool more = false;
                if (f == plane_nstk || f == plane_ndip) {
                    std::int64_t n = 0;
                    more = in_.count(n, f == plane_nstk ? "NSTK" : "NDIP", max_srf_count);
                    fields[f] = static_cast<double>(n);
                } else {
                    more = in_.number(fields[f], nullptr, plane_names[f]);
                }
                if (!more) throw ModelError{in_.line(), "the file ends inside the PLANE block"};
            }
            // Reorders the fields into PlaneSegment's order. Each segment goes out before the
            // block's single plane() call.
            visitor_.plane_segment({fields[plane_len], fields[plane_wid], static_cast<std::int64_t>(fields[plane_nstk]),
                                    static_cast<std::int64_t>(fields[plane_ndip]), fields[plane_elon], fields[plane_elat],
                                    fields[plane_stk], fields[plane_dip], fields[plane_dtop], fields[plane_shyp],
                                    fields[plane_dhyp]});
        }
        visitor_.plane(segments, keyword.line);
    }

    void read_block() {
        Field keyword;
        in_.next(keyword);
        seen_points_ = true;
        std::int64_t declared = 0;
        if (!in_.count(declared, "POINTS", max_srf_count)) throw ModelError{keyword.line, "the file ends in its POINTS line"};
        visitor_.points_block(declared, keyword.line);
        std::int64_t found = 0;
        Field field;
        // Records go on while numbers come, beyond the declared count too.
        while (in_.peek(field) && !field.word()) {
            // A false result means the record was cut short and already reported, so `found`
            // counts complete points only.
            if (!read_point(field.line)) break;
            ++found;
        }
        visitor_.block_end(declared, found, keyword.line);
        // Numbers the blocks from 0 for SrfPoint.block.
        ++block_;
    }

    // One record into point_; false when the file ends inside it.
    bool read_point(std::int64_t first_line) {
        // point_ is reused from record to record, so the sample vectors keep their capacity; every
        // field below is written afresh for each record.
        SrfPoint& p = point_;
        p.line = first_line;
        p.block = block_;
        double line1[point_fields_2];
        if (in_.numbers(line1, point_fields_1) < point_fields_1) return truncated();
        Field ninth;
        // A record has 10 fields only when a ninth number shares the first field's line. For
        // example, "… 8 numbers" followed by a new line starting with 90 takes 90 as RAKE.
        p.fields = in_.peek(ninth) && ninth.line == first_line && !ninth.word() ? point_fields_2 : point_fields_1;
        if (p.fields == point_fields_2 && in_.numbers(line1 + point_fields_1, 2) < 2) return truncated();
        p.lon = line1[0], p.lat = line1[1], p.dep = line1[2], p.stk = line1[3], p.dip = line1[4];
        p.area_cm2 = line1[5], p.tinit_s = line1[6], p.dt_s = line1[7];
        p.vs_cm_s = p.fields == point_fields_2 ? line1[8] : 0.0;
        p.den_g_cm3 = p.fields == point_fields_2 ? line1[9] : 0.0;
        if (p.area_cm2 < 0.0) throw ModelError{first_line, "AREA is negative"};

        std::int64_t nt[3] = {0, 0, 0};
        std::int64_t nt_line = 0;
        static constexpr const char* nt_names[3] = {"NT1", "NT2", "NT3"};
        // The second part is RAKE, then SLIP1 NT1 SLIP2 NT2 SLIP3 NT3 interleaved. nt_line keeps
        // the line of the last NT read, for the DT error.
        if (!in_.number(p.rake)) return truncated();
        for (int c = 0; c < 3; ++c) {
            if (!in_.number(p.slip_cm[static_cast<std::size_t>(c)])) return truncated();
            if (!in_.count(nt[c], nt_names[c], max_srf_samples, &nt_line)) return truncated();
        }
        // DT must be positive only when samples follow. For example, NT1 = 5 with DT = 0 is
        // refused, while all NTs at 0 allow any DT.
        if (nt[0] + nt[1] + nt[2] > 0 && !(p.dt_s > 0.0))
            throw ModelError{nt_line, "samples with DT = " + std::to_string(p.dt_s) + ": they have no times"};
        for (std::size_t c = 0; c < 3; ++c) {
            std::vector<double>& samples = p.samples[c];
            samples.resize(static_cast<std::size_t>(nt[c]));
            // The samples of u1, u2 and u3 follow in turn and may run over any number of lines;
            // each line they occupy is marked as a sample line.
            if (in_.numbers(samples.data(), samples.size(), true) < samples.size()) return truncated();
        }
        visitor_.point(p);
        return true;
    }

    // Reports the record by its first line. The false return ends the block loop, and read() then
    // finds no more fields.
    bool truncated() {
        visitor_.truncated(point_.line);
        return false;
    }

    FieldStream in_;
    SrfVisitor& visitor_;
    SrfPoint point_;
    std::size_t block_ = 0;
    bool seen_plane_ = false, seen_points_ = false;
};

}  // namespace

// A fresh grammar for each call, so the line count and the PLANE and POINTS checks start anew for
// each file.
void read_srf(TextChunks& chunks, SrfVisitor& visitor) { SrfGrammar(chunks, visitor).read(); }

}  // namespace exp_slipv
