/*
 * Words findings and reader verdicts for the console and the JSON report alike. finding_line and
 * finding_item take the same record, and append_verdict_lines and verdict_item the same verdict,
 * so both outputs state the same things.
 */
#include "inspect/finding_text_lines.hpp"

#include <cmath>

#include "inspect/solver_reader.hpp"
#include "moment/moment_series.hpp"

namespace exp_slipv {

std::string finding_line(const std::string& file, const FindingText& t, const FindingRecord& r, FindingPlace place) {
    const bool points = place == FindingPlace::point;
    // A record with no lines kept is placed at 0.
    const std::string first = std::to_string(r.lines.empty() ? 0 : r.lines.front());
    std::string text = "  " + file + (points ? ": point " + first : ":" + first) + ": " + t.what;
    if (!r.detail.empty()) text += " (" + r.detail + ")";
    // An empty unit marks a finding about the file as a whole, which gets no count and no lines.
    // Lines follow only where more than one is kept, with ', ...' where the count exceeds them, as
    // for a count of 7 with 5 kept.
    if (*t.unit != '\0') {
        text += "; " + count_of(r.count, t.unit);
        if (r.lines.size() > 1) {
            text += points ? ", at points" : ", at lines";
            for (std::size_t i = 0; i < r.lines.size(); ++i) text += (i ? ", " : " ") + std::to_string(r.lines[i]);
            if (r.count > r.lines.size()) text += ", ...";
        }
    }
    return text;
}

void append_verdict_lines(std::vector<std::string>& lines, std::string_view name, std::string_view input, const Verdict& v) {
    std::string text = "  " + std::string(name) + " (" + std::string(input) + "): " + std::string(verdict_words(v.kind));
    // One reason goes on the head line, after a blank for reads_but and a colon otherwise. Several
    // go one to a line below it; with none, the head line stands alone.
    if (v.reasons.size() == 1) text += (v.kind == Verdict::Kind::reads_but ? " " : ": ") + v.reasons.front();
    lines.push_back(text);
    if (v.reasons.size() > 1)
        for (const std::string& reason : v.reasons) lines.push_back("   - " + reason);
}

nlohmann::ordered_json finding_item(const FindingText& t, const FindingRecord& record, FindingPlace place) {
    nlohmann::ordered_json item;
    item["finding"] = t.key;
    item["what"] = t.what;
    item["count"] = record.count;
    item["counts"] = *t.unit ? t.unit : "file";
    item[place == FindingPlace::point ? "points" : "lines"] = record.lines;
    if (!record.detail.empty()) item["detail"] = record.detail;
    return item;
}

nlohmann::ordered_json verdict_item(std::string_view name, std::string_view input, const Verdict& v) {
    using nlohmann::ordered_json;
    ordered_json item = {{"reader", name}, {"input", input}, {"verdict", verdict_words(v.kind)}, {"reasons", v.reasons}};
    // The moment is stated only where the reader can read the file and gives a number. Mw further
    // needs that number positive, and is null otherwise.
    const bool stated = v.moment && v.kind != Verdict::Kind::cannot && !std::isnan(v.moment->nm);
    item["moment_Nm"] = stated ? ordered_json(v.moment->nm) : ordered_json(nullptr);
    item["mw"] = stated && v.moment->nm > 0.0 ? ordered_json(moment_magnitude(v.moment->nm)) : ordered_json(nullptr);
    return item;
}

}  // namespace exp_slipv
