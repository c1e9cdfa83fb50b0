/*
 * Keeps a process-wide list of model readers and asks them in rank order which one recognises a
 * file's head. read_model gives the lines to the first reader that recognises it, then records the
 * path and format. After that it refuses an empty model, groups the subfaults by segment and
 * checks the limits before returning.
 */
#include "model/model_reader.hpp"

#include <algorithm>

#include "model/model_error.hpp"
#include "model/model_limits.hpp"

namespace exp_slipv {

namespace {

// A function-local static is built on first use, so readers registering from other files' static
// initialisers find it ready whatever order those run in.
std::vector<const ModelReader*>& registry() {
    static std::vector<const ModelReader*> list;
    return list;
}

// Stable: within a segment the subfaults keep the model's order.
void group_by_segment(RuptureModel& model) {
    // Segments are listed in the order they first appear. Subfaults of segments 2, 1, 2, 3 give
    // the order 2, 1, 3 and are sorted to 2, 2, 1, 3.
    std::vector<int>& order = model.segments;
    order.clear();
    for (const Subfault& s : model.subfaults)
        if (std::find(order.begin(), order.end(), s.segment) == order.end()) order.push_back(s.segment);
    if (order.size() < 2) return;
    const auto rank = [&](int segment) { return std::find(order.begin(), order.end(), segment) - order.begin(); };
    std::stable_sort(model.subfaults.begin(), model.subfaults.end(),
                     [&](const Subfault& a, const Subfault& b) { return rank(a.segment) < rank(b.segment); });
}

std::vector<const ModelReader*> ranked_readers() {
    std::vector<const ModelReader*> readers = registry();
    // std::sort is not stable, so readers of equal rank are asked in no fixed order.
    std::sort(readers.begin(), readers.end(), [](const ModelReader* a, const ModelReader* b) { return a->rank() < b->rank(); });
    return readers;
}

}  // namespace

// Returns a value so that a reader can register itself in a namespace-scope variable's
// initialiser.
bool register_model_reader(const ModelReader& reader) {
    registry().push_back(&reader);
    return true;
}

std::string_view identified_model_format(std::string_view head) {
    for (const ModelReader* reader : ranked_readers())
        if (!reader->solver_source() && reader->identifies(head)) return reader->name();
    return {};
}

RuptureModel read_model(const std::string& path, const ModelDefaults& defaults) {
    const std::vector<const ModelReader*> readers = ranked_readers();
    LineReader lines(path);
    const std::string_view head = lines.head();
    for (const ModelReader* reader : readers) {
        if (!reader->recognises(head)) continue;
        RuptureModel model = reader->read(lines, defaults);
        model.file = path;
        model.format = reader->name();
        // The error names the line where the reader stopped.
        if (model.subfaults.empty()) throw ModelError{lines.line_number(), "the model has no subfault"};
        group_by_segment(model);
        check_model_limits(model);
        return model;
    }
    throw ModelError{1, "not a rupture model this program reads"};
}

}  // namespace exp_slipv
