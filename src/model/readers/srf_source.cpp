// An SRF given as a model: a solver's source, which the inspector checks.
// Recognised by its first line that is neither blank nor a '#' comment: a
// version alone ("2.0"), or a PLANE or POINTS block; refused with a word on
// the mode that takes it.
#include <cctype>

#include "model/model_error.hpp"
#include "model/model_reader.hpp"

namespace exp_slipv {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool same_word(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// "1.0", "2.0": digits with one point.
bool version_text(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || point + 1 == text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

class SrfSource final : public ModelReader {
public:
    std::string_view name() const override { return "SRF"; }
    int rank() const override { return 500; }
    bool foreign() const override { return true; }
    bool recognises(std::string_view head) const override {
        while (!head.empty()) {
            const std::size_t end = head.find('\n');
            std::string_view line = head.substr(0, end);
            while (!line.empty() && blank(line.front())) line.remove_prefix(1);
            while (!line.empty() && blank(line.back())) line.remove_suffix(1);
            if (!line.empty() && line.front() != '#') {
                std::size_t word_end = 0;
                while (word_end < line.size() && !blank(line[word_end])) ++word_end;
                const std::string_view word = line.substr(0, word_end);
                if (same_word(word, "PLANE") || same_word(word, "POINTS")) return true;
                return word_end == line.size() && version_text(word);
            }
            if (end == std::string_view::npos) break;
            head.remove_prefix(end + 1);
        }
        return false;
    }
    RuptureModel read(LineReader& lines, const ModelDefaults&) const override {
        throw ModelError{1, "an SRF file (a solver's source, not a rupture model): 'exp-slipv inspect " + lines.path() +
                                "' checks it"};
    }
};

const SrfSource reader;
const bool registered = register_model_reader(reader);

}  // namespace
}  // namespace exp_slipv
