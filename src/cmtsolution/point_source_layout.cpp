/*
 * Holds the point-source layouts that each layout file registers from its own static initialiser.
 * point_source_layouts returns a copy sorted by rank, and find_point_source_layout returns the
 * first registered under a name.
 */
#include "cmtsolution/point_source_layout.hpp"

#include <algorithm>

namespace exp_slipv {

namespace {

std::vector<const PointSourceLayout*>& registry() {
    // Built on first use, so it exists before any file's registration call runs.
    static std::vector<const PointSourceLayout*> list;
    return list;
}

}  // namespace

bool register_point_source_layout(const PointSourceLayout& layout) {
    registry().push_back(&layout);
    return true;
}

std::vector<const PointSourceLayout*> point_source_layouts() {
    std::vector<const PointSourceLayout*> list = registry();
    std::sort(list.begin(), list.end(), [](const PointSourceLayout* a, const PointSourceLayout* b) { return a->rank < b->rank; });
    return list;
}

const PointSourceLayout* find_point_source_layout(std::string_view name) {
    for (const PointSourceLayout* layout : registry())
        if (layout->name == name) return layout;
    return nullptr;
}

}  // namespace exp_slipv
