/*
 * Builds one PROJ context, the target CRS and an operation from WGS84 longitude and latitude to
 * it; project and unproject then run that operation forward and inverse. The constructor checks in
 * order: PROJ can build the text, the result is a CRS, its horizontal part is projected with east
 * and north axes in metres, and only then makes the operation. Every refusal throws
 * std::runtime_error, with PROJ's own reason where one exists.
 */
#include "binary/projection.hpp"

#include <proj.h>

#include <cmath>
#include <stdexcept>
#include <string_view>

namespace exp_slipv {

namespace {

// The positions the models give: longitude and latitude on WGS84.
constexpr const char* geographic_crs = "EPSG:4326";
// An axis is accepted only if its unit converts to metres by exactly this factor.
constexpr double metre = 1.0;

struct Objects {
    PJ_CONTEXT* context = nullptr;
    PJ* target = nullptr;
    PJ* operation = nullptr;
};

// The text for the context's last error number, or a fallback when PROJ gives none.
std::string reason(PJ_CONTEXT* context) {
    const char* text = proj_context_errno_string(context, proj_context_errno(context));
    return text != nullptr && *text != '\0' ? text : "PROJ gives no reason";
}

// A "+proj=" string names a CRS only with +type=crs; without it PROJ
// builds an operation.
std::string as_crs(const std::string& text) {
    // "+proj=utm +zone=19 +south" gets " +type=crs" appended; "EPSG:32719" or text that already
    // says type=crs passes unchanged.
    const bool proj_string = text.starts_with("+proj=") || text.starts_with("proj=");
    return proj_string && text.find("type=crs") == std::string::npos ? text + " +type=crs" : text;
}

// The CRS's horizontal part: a compound CRS's first.
PJ* horizontal(PJ_CONTEXT* context, PJ* crs) {
    // A compound CRS such as projected plus vertical gives its first part; otherwise a clone, so
    // the caller destroys the result in either case.
    if (proj_get_type(crs) == PJ_TYPE_COMPOUND_CRS) return proj_crs_get_sub_crs(context, crs, 0);
    return proj_clone(context, crs);
}

void check_axes(PJ_CONTEXT* context, PJ* crs) {
    PJ* flat = horizontal(context, crs);
    if (flat == nullptr) throw std::runtime_error(reason(context));
    const PJ_TYPE type = proj_get_type(flat);
    if (type != PJ_TYPE_PROJECTED_CRS) {
        proj_destroy(flat);
        const bool geographic = type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
        throw std::runtime_error(geographic ? "a geographic CRS, in degrees: the mesh's projection is in metres"
                                            : "not a projected CRS, which a mesh's coordinates are in");
    }
    PJ* system = proj_crs_get_coordinate_system(context, flat);
    proj_destroy(flat);
    if (system == nullptr) throw std::runtime_error(reason(context));
    bool east = false, north = false;
    std::string problem;
    // Only the first two axes are checked, so a vertical third axis does not count.
    for (int axis = 0; axis < 2 && axis < proj_cs_get_axis_count(context, system); ++axis) {
        const char* unit = nullptr;
        const char* direction = nullptr;
        double factor = 0.0;
        proj_cs_get_axis_info(context, system, axis, nullptr, nullptr, &direction, &factor, &unit, nullptr, nullptr);
        const std::string_view way = direction != nullptr ? direction : "";
        east = east || way == "east";
        north = north || way == "north";
        // The first unit problem is kept and reported ahead of any direction problem.
        if (factor != metre && problem.empty())
            problem = std::string("its unit is the ") + (unit != nullptr ? unit : "?") + ", not the metre";
    }
    proj_destroy(system);
    if (problem.empty() && !(east && north)) problem = "its axes do not point east and north";
    if (!problem.empty()) throw std::runtime_error(problem);
}

}  // namespace

// Operation and target are destroyed before the context they were created in.
struct Projection::Parts : Objects {
    ~Parts() {
        proj_destroy(operation);
        proj_destroy(target);
        proj_context_destroy(context);
    }
};

Projection::Projection(const std::string& crs) : parts_(std::make_unique<Parts>()) {
    Parts& p = *parts_;
    p.context = proj_context_create();
    if (p.context == nullptr) throw std::runtime_error("PROJ cannot start");
    // PROJ's reasons reach the user in the program's words, once.
    proj_log_level(p.context, PJ_LOG_NONE);
    p.target = proj_create(p.context, as_crs(crs).c_str());
    if (p.target == nullptr) throw std::runtime_error("PROJ cannot build it: " + reason(p.context));
    if (!proj_is_crs(p.target)) throw std::runtime_error("not a CRS, which a mesh's coordinates are in");
    check_axes(p.context, p.target);
    PJ* source = proj_create(p.context, geographic_crs);
    if (source == nullptr) throw std::runtime_error(reason(p.context));
    // No area of use is given to choose among candidate operations.
    PJ* operation = proj_create_crs_to_crs_from_pj(p.context, source, p.target, nullptr, nullptr);
    proj_destroy(source);
    if (operation == nullptr) throw std::runtime_error(reason(p.context));
    // Longitude first in, easting first out, whatever the CRSs' own orders.
    p.operation = proj_normalize_for_visualization(p.context, operation);
    proj_destroy(operation);
    if (p.operation == nullptr) throw std::runtime_error(reason(p.context));
}

Projection::~Projection() = default;

void Projection::project(double lon_deg, double lat_deg, double& east_m, double& north_m) const {
    // z is 0 and the time is HUGE_VAL, leaving it unset.
    const PJ_COORD in = proj_coord(lon_deg, lat_deg, 0.0, HUGE_VAL);
    const PJ_COORD out = proj_trans(parts_->operation, PJ_FWD, in);
    // PROJ signals a failed point with non-finite coordinates rather than a return code.
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
        throw std::runtime_error("PROJ cannot project the point at longitude " + std::to_string(lon_deg) + ", latitude " +
                                 std::to_string(lat_deg) + ": " + reason(parts_->context));
    east_m = out.xy.x;
    north_m = out.xy.y;
}

}  // namespace exp_slipv

namespace exp_slipv {

// The same normalized operation run inverse: easting first in, longitude first out.
void Projection::unproject(double east_m, double north_m, double& lon_deg, double& lat_deg) const {
    const PJ_COORD in = proj_coord(east_m, north_m, 0.0, HUGE_VAL);
    const PJ_COORD out = proj_trans(parts_->operation, PJ_INV, in);
    if (!std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
        throw std::runtime_error("PROJ cannot place the centre at x = " + std::to_string(east_m) + " m, y = " +
                                 std::to_string(north_m) + " m on the earth: " + reason(parts_->context));
    lon_deg = out.xy.x;
    lat_deg = out.xy.y;
}

}  // namespace exp_slipv
