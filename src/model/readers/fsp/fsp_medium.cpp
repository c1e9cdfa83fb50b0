/*
 * Gives each subfault a rigidity, a shear velocity and a density, and counts which source served
 * each one. The constructor decides once whether the layer table can be used: the layers must
 * exist, have a density column, and have some positive density. apply is called for each subfault
 * after its depth, area and slip are set; it tries the row's SF_MOMENT, then the table, then the
 * header's stated modulus, then --rigidity. record is called once, after every subfault, to turn
 * the counts into decisions and to set the model's rigidity_source in that same order.
 */
#include "model/readers/fsp/fsp_medium.hpp"

#include <algorithm>
#include <cmath>

#include "model/model_error.hpp"
#include "wording/count_text.hpp"
#include "source/shape.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {

namespace {

constexpr double m_per_km = 1000.0;
constexpr double kg_m3_per_g_cm3 = 1000.0;
// Moduli of rock, Pa: a stated one outside is said to be odd, and used.
constexpr double least_rock_modulus = 1e9, greatest_rock_modulus = 2e11;


}  // namespace

FspMedium::FspMedium(const FspHeader& header, const ModelDefaults& defaults) : header_(header), defaults_(defaults) {
    // A density column of all zeros counts as no density; record then reports the table as unused
    // for mu.
    const bool density = header.layers_have_density &&
                         std::any_of(header.layers.begin(), header.layers.end(), [](const FspLayer& l) { return l.density_g_cm3 > 0.0; });
    table_ = !header.layers.empty() && density;
    table_without_density_ = !header.layers.empty() && !density;
}

const FspLayer* FspMedium::layer_at(double depth_km) const {
    // Layers are taken in the order written: the last one whose top is not below the depth wins,
    // and a depth above the first top gets the first layer. For example, with tops 0, 5 and 15, a
    // depth of 7 km gets the 5 km layer.
    const FspLayer* layer = &header_.layers.front();
    for (const FspLayer& l : header_.layers)
        if (l.top_km <= depth_km) layer = &l;
    return layer;
}

void FspMedium::apply(Subfault& s, std::optional<double> sf_moment_nm) {
    const FspLayer* layer = header_.layers.empty() ? nullptr : layer_at(s.depth_km);
    const double layer_vs = layer != nullptr ? layer->vs_km_s * m_per_km : 0.0;
    // mu = M / (A D). For example, 3e17 N m over 4e6 m² and 2.5 m gives 3e10 Pa. Zero slip or a
    // sentinel moment falls through to the other sources.
    if (sf_moment_nm && *sf_moment_nm > 0.0 && s.slip_m > 0.0 && !fsp_sentinel(*sf_moment_nm)) {
        s.rigidity_pa = *sf_moment_nm / (s.area_m2 * s.slip_m);
        // Vs comes from the layer where it is positive, else from mu and the assumed density; the
        // density is then derived so that mu = rho vs² holds exactly.
        s.vs_m_s = layer_vs > 0.0 ? layer_vs : std::sqrt(s.rigidity_pa / assumed_density_kg_m3);
        s.density_kg_m3 = s.rigidity_pa / (s.vs_m_s * s.vs_m_s);
        ++from_moment_;
        return;
    }
    // table_ implies the layers are not empty, so layer is not null here.
    if (table_) {
        s.vs_m_s = layer_vs;
        s.density_kg_m3 = layer->density_g_cm3 * kg_m3_per_g_cm3;
        // For example, 2.7 g/cm³ becomes 2700 kg/m³, and with a vs of 3500 m/s this gives about
        // 3.3e10 Pa. A layer with S-VEL or DENS of 0 fails the check below.
        s.rigidity_pa = s.density_kg_m3 * s.vs_m_s * s.vs_m_s;
        if (!(s.rigidity_pa > 0.0))
            throw ModelError{s.line, "a subfault at " + short_number(s.depth_km) + " km, inside the layer of line " + std::to_string(layer->line) +
                                         " whose S-VEL or DENS is 0: no rigidity"};
        ++from_table_;
        return;
    }
    if (header_.stated_modulus_pa) {
        s.rigidity_pa = *header_.stated_modulus_pa;
        ++from_modulus_;
    } else {
        s.rigidity_pa = defaults_.rigidity_pa;
        ++from_option_;
    }
    // Both the modulus path and the option path take the assumed density, and derive vs from it.
    s.density_kg_m3 = assumed_density_kg_m3;
    s.vs_m_s = std::sqrt(s.rigidity_pa / assumed_density_kg_m3);
}

void FspMedium::record(RuptureModel& model, std::int64_t column_line) const {
    std::string sources;
    // Appends each source's name, separated by commas. A mix of rows can give, for example,
    // "SF_MOMENT, layer table".
    const auto source = [&](std::string_view name) { sources += (sources.empty() ? "" : ", ") + std::string(name); };
    if (table_without_density_)
        model.decide(header_.structure_line, "medium", "the velocity structure gives no density (DENS 0 or missing): not used for mu");
    if (from_moment_ > 0) {
        model.decide(column_line, "medium", "mu = SF_MOMENT / (Dx Dz SLIP), each row's own, for " + count_text(from_moment_, "subfault", "subfaults"));
        source("SF_MOMENT");
    }
    if (from_table_ > 0) {
        model.decide(header_.structure_line, "medium",
                     "mu = DENS x S-VEL^2 of the layer at the subfault's centre, for " + count_text(from_table_, "subfault", "subfaults"));
        source("layer table");
    }
    if (from_modulus_ > 0) {
        const double mu = *header_.stated_modulus_pa;
        std::string text = "mu = " + short_number(mu) + " Pa, the shear modulus the file states, for " + count_text(from_modulus_, "subfault", "subfaults");
        if (!(mu >= least_rock_modulus && mu <= greatest_rock_modulus))
            text += " (outside the 1e9 to 2e11 Pa of rock: used as stated)";
        model.decide(header_.modulus_line, "medium", text);
        source("stated modulus");
    }
    if (from_option_ > 0) {
        model.decide(0, "medium", "mu = " + short_number(defaults_.rigidity_pa) + " Pa (--rigidity): the file gives no medium, for " +
                                      count_text(from_option_, "subfault", "subfaults"));
        source("--rigidity");
    }
    model.rigidity_source = sources;
}

}  // namespace exp_slipv
