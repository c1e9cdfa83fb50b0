// Geographic longitude and latitude (WGS84) projected with PROJ to a mesh's
// projected CRS, whose axes must be east and north in metres, as SeisSol's
// meshes are.  A CRS PROJ cannot build, or of another kind, is refused with
// std::runtime_error and the reason.
#pragma once

#include <memory>
#include <string>

namespace exp_slipv {

class Projection {
public:
    explicit Projection(const std::string& crs);  // a PROJ string or an authority's code ("EPSG:32719")
    ~Projection();
    Projection(const Projection&) = delete;
    Projection& operator=(const Projection&) = delete;
    // Easting and northing, m; a point PROJ cannot project throws.
    void project(double lon_deg, double lat_deg, double& east_m, double& north_m) const;
    // Back: longitude and latitude of a mesh position.
    void unproject(double east_m, double north_m, double& lon_deg, double& lat_deg) const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace exp_slipv
