// What an inspection finds in an SRF: each finding with how often it
// occurs, the lines of its first occurrences and a word on the first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace exp_slipv {

enum class Finding {
    no_points,
    no_version,
    other_version,
    comment_lines,
    point_count,
    truncated_record,
    fields_not_version,
    normalised_samples,
    samples_not_slip,
    slip_without_samples,
    zero_samples_with_slip,
    zero_samples_without_slip,
    first_sample_not_zero,
    last_sample_not_zero,
    negative_rates,
    u2_used,
    u3_used,
    several_dt,
    blank_at_line_end,
    blank_at_other_line_end,
    long_line,
    leading_zero,
    rigidity_assumed,
    usgs_medium,
    area_in_km2,
    area_not_plane_cell,
    slip_above_100m,
    slip_above_width,
    rigidity_implausible,
    vs_implausible,
    density_implausible,
};
inline constexpr std::size_t finding_kinds = static_cast<std::size_t>(Finding::density_implausible) + 1;

// Where a finding is: a text file's lines, or a binary file's points
// (counted from 1), the lines of the text it is read back as meaning
// nothing to its user.
enum class FindingPlace { line, point };
// "line 12", "point 3".
inline std::string place_text(FindingPlace place, std::int64_t at) {
    return (place == FindingPlace::point ? "point " : "line ") + std::to_string(at);
}

struct FindingText {
    const char* key;   // in the report file
    const char* what;  // a line of the console's list
    const char* unit;  // what the count counts: "points", "lines", "blocks", ""
};
const FindingText& finding_text(Finding finding);

struct FindingRecord {
    std::uint64_t count = 0;
    std::vector<std::int64_t> lines;  // of the first few
    std::string detail;               // about the first, where there is more to say
};

// The findings of one kind of file, by their enumeration of `Kinds` values.
template <class Kind, std::size_t Kinds>
class FindingTable {
public:
    static constexpr std::size_t lines_kept = 5;

    void add(Kind finding, std::int64_t line, const std::string& detail = {}) {
        FindingRecord& r = records_[static_cast<std::size_t>(finding)];
        if (r.count == 0) r.detail = detail;
        ++r.count;
        if (r.lines.size() < lines_kept) r.lines.push_back(line);
    }
    // The word on the first, once the whole file tells it.
    void describe(Kind finding, std::string detail) { records_[static_cast<std::size_t>(finding)].detail = std::move(detail); }
    bool has(Kind finding) const { return at(finding).count > 0; }
    // Every line kept, renumbered (as the points of a binary file).
    template <class Renumber>
    void renumber(Renumber renumber) {
        for (FindingRecord& r : records_)
            for (std::int64_t& line : r.lines) line = renumber(line);
    }
    const FindingRecord& at(Kind finding) const { return records_[static_cast<std::size_t>(finding)]; }
    bool empty() const {
        for (const FindingRecord& r : records_)
            if (r.count > 0) return false;
        return true;
    }

private:
    std::array<FindingRecord, Kinds> records_;
};

using Findings = FindingTable<Finding, finding_kinds>;

}  // namespace exp_slipv
