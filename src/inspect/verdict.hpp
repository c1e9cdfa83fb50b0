// What a solver's reader makes of a file: it reads it as written, reads
// it but misreads something, or cannot read it; with the reasons and the
// moment it computes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace exp_slipv {

// The moment a reader computes from the file, where it reads it, and what
// that rests on.
struct ReaderMoment {
    double nm = 0.0;  // NaN where it rests on what the solver is given
    std::string basis;  // "AREA SLIP1 32 GPa"
    // The figure takes the file's mu; the solver takes its own medium's.
    bool solver_medium = false;
};

struct Verdict {
    enum class Kind { as_written, reads_but, cannot };
    Kind kind = Kind::as_written;
    std::vector<std::string> reasons;  // what changes what it computes, or why it cannot
    std::optional<ReaderMoment> moment;
    // A reason it cannot read the file outweighs what it would misread.
    void cannot(std::string why) {
        if (kind != Kind::cannot) reasons.clear();
        kind = Kind::cannot;
        reasons.push_back(std::move(why));
    }
    void but(std::string what) {
        if (kind == Kind::as_written) kind = Kind::reads_but;
        if (kind == Kind::reads_but) reasons.push_back(std::move(what));
    }
};

// "reads it as written", "reads it, but ...", "cannot read it".
inline std::string_view verdict_words(Verdict::Kind kind) {
    switch (kind) {
        case Verdict::Kind::as_written: return "reads it as written";
        case Verdict::Kind::reads_but: return "reads it, but";
        case Verdict::Kind::cannot: return "cannot read it";
    }
    return "";
}

}  // namespace exp_slipv
