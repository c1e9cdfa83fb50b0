/*
 * Builds the byte stream the helper turns into an NRF file: an 8-byte point count in native order,
 * then each subfault's NrfPointRecord. Each record is followed by its along-rake and then its
 * across-rake slip-rate samples, converted from cm/s to m/s. Positions keep longitude and
 * latitude, with z as minus the depth in metres, and onsets may be moved so the earliest becomes
 * zero. The three direction vectors come from strike, dip and rake, in east-north-up.
 * projection_problem starts the helper, sends it nothing and asks it whether a CRS can be used.
 */
#include "binary/nrf_output.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "binary/helper_process.hpp"
#include "binary/helper_writing.hpp"
#include "numbers/earth_frame.hpp"

namespace exp_slipv {

namespace {

// Points are made a piece of about this many bytes at a time, on every core;
// a point's samples are along and across the rake.
constexpr double piece_bytes = 1 << 20;
// Per point, one record; per sample step, one along-rake and one across-rake double.
constexpr PointCost record_cost{sizeof(NrfPointRecord), 2 * sizeof(double)};
constexpr double m_per_km = 1000.0;
constexpr double m_per_cm = 0.01;

// A north-east-down vector as east-north-up.
NrfVector east_north_up(double north, double east, double down) { return {east, north, -down}; }

// Along a rake given by its sine and cosine.
NrfVector slip_direction(double strike_deg, double dip_deg, double sin_rake, double cos_rake) {
    // Slip in north-east-down. Strike 0, dip 90, rake 0 gives north 1, so east-north-up (0, 1, 0);
    // rake 90 on that fault gives down -1, so (0, 0, 1), upward.
    const double phi = radians(strike_deg), delta = radians(dip_deg);
    return east_north_up(cos_rake * std::cos(phi) + sin_rake * std::cos(delta) * std::sin(phi),
                         cos_rake * std::sin(phi) - sin_rake * std::cos(delta) * std::cos(phi),
                         -sin_rake * std::sin(delta));
}

void append_bytes(std::string& out, const void* data, std::size_t size) {
    out.append(static_cast<const char*>(data), size);
}

void append_samples(std::string& out, std::vector<double>& samples_cm_s) {
    // Converts in place, so the scratch vector holds m/s afterwards: 250 cm/s becomes 2.5. The raw
    // doubles are then appended in native layout.
    for (double& v : samples_cm_s) v *= m_per_cm;
    append_bytes(out, samples_cm_s.data(), samples_cm_s.size() * sizeof(double));
}

// The points [begin, end) as the helper takes them.
void append_records(std::string& out, const SrfContent& content, std::size_t begin, std::size_t end, double onset_shift,
                    SampleScratch& scratch) {
    for (std::size_t i = begin; i < end; ++i) {
        const Subfault& s = content.model->subfaults[i];
        content.samples(i, scratch.along, scratch.across);
        NrfPointRecord record{};
        record.lon_deg = s.lon_deg;
        record.lat_deg = s.lat_deg;
        // Depth becomes a negative z in metres: 3.2 km gives -3200.
        record.z_m = -(s.depth_km * m_per_km);
        record.subfault = {s.onset_s - onset_shift, content.dt, s.rigidity_pa, s.area_m2,
                           along_rake(s.strike_deg, s.dip_deg, s.rake_deg), across_rake(s.strike_deg, s.dip_deg, s.rake_deg),
                           fault_normal(s.strike_deg, s.dip_deg)};
        record.counts[0] = scratch.along.size();
        record.counts[1] = scratch.across.size();
        // The third component carries no samples.
        record.counts[2] = 0;
        append_bytes(out, &record, sizeof record);
        append_samples(out, scratch.along);
        append_samples(out, scratch.across);
    }
}

// What the onsets are moved by: the earliest, where asked.
double onset_shift(const SrfContent& content) {
    // Example: onsets 2.5, 1.0 and 4.0 give 1.0, moving them to 1.5, 0 and 3.0. With no shifting
    // asked for, or no subfaults, nothing moves.
    if (!content.shift_onsets || content.model->subfaults.empty()) return 0.0;
    double earliest = std::numeric_limits<double>::infinity();
    for (const Subfault& s : content.model->subfaults) earliest = std::min(earliest, s.onset_s);
    return earliest;
}

}  // namespace

NrfVector along_rake(double strike_deg, double dip_deg, double rake_deg) {
    const double lambda = radians(rake_deg);
    return slip_direction(strike_deg, dip_deg, std::sin(lambda), std::cos(lambda));
}

NrfVector across_rake(double strike_deg, double dip_deg, double rake_deg) {
    // sin(l + 90) = cos l, cos(l + 90) = -sin l, without rounding 90 degrees.
    const double lambda = radians(rake_deg);
    return slip_direction(strike_deg, dip_deg, std::cos(lambda), -std::sin(lambda));
}

NrfVector fault_normal(double strike_deg, double dip_deg) {
    const double phi = radians(strike_deg), delta = radians(dip_deg);
    // Strike 0, dip 90 gives east (1, 0, 0); dip 0 gives up (0, 0, 1).
    return east_north_up(-std::sin(delta) * std::sin(phi), std::sin(delta) * std::cos(phi), -std::cos(delta));
}

std::optional<std::string> projection_problem(const std::string& crs) {
    try {
        HelperProcess helper({"check-projection", crs});
        const HelperEnd end = helper.finish();
        // Only a nonzero exit with no failed call and no signal yields PROJ's words. A system
        // failure or a signal, like a helper that cannot start, gives nothing and is left for the
        // writing to report.
        if (end.ok || !end.call.empty() || end.signal != 0) return std::nullopt;
        return end.text_problem;
    } catch (const HelperMissing&) {
        return std::nullopt;
    }
}

void write_nrf(int unit, const std::string& path, const SrfContent& content, const SrfLayout&, int threads) {
    const std::size_t count = content.model->subfaults.size();
    const std::uint64_t count_field = count;
    const std::string head(reinterpret_cast<const char*>(&count_field), sizeof count_field);
    const double shift = onset_shift(content);
    const PointPieces cut = point_pieces({count}, piece_bytes, record_cost, content.sample_count);
    write_through_helper(unit, path, "write-nrf", {content.projection}, head, cut, threads,
                         [&](const PointPiece& piece, std::string& bytes) {
                             // Each piece has its own scratch, so pieces made on different threads
                             // share no buffers.
                             SampleScratch scratch;
                             append_records(bytes, content, piece.begin, piece.end, shift, scratch);
                         });
}

}  // namespace exp_slipv
