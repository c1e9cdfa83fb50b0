// An SRF as the inspection sees it: the facts of its layout, the findings
// with their lines, the rupture's moment and its moment-rate function; all
// gathered in one pass over the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "inspect/findings.hpp"
#include "inspect/srf_moment_rate.hpp"
#include "srf/reading/srf_reader.hpp"
#include "wording/location_text.hpp"

namespace exp_slipv {

// DT sum against SLIP, relative: the format's own agreement.
inline constexpr double sum_tolerance = srf_sum_tolerance;

// The moments the readers compute, each by its own rule, N m.
struct ReaderMoments {
    // The first POINTS block's at the file's mu (VS^2 DEN, else
    // --rigidity): a reader of the first block with the file's medium.
    double first_block_nm = 0.0;
    double first_block_slip1_area_m3 = 0.0;  // sum AREA SLIP1 over the first block
    // VS^2 DEN AREA |(DT sum u1, DT sum u2)| over the points with VS and DEN:
    // the slip from the samples, mu from the file as written.
    double samples_vs_den_nm = 0.0;
};

// What holds the SRF: its text, or a binary file read back as its text.
enum class SrfContainer { text, srf_hdf5, nrf };

struct SrfFacts {
    SrfContainer container = SrfContainer::text;
    std::string version;            // as written; empty where there is no version line
    bool plane = false;
    std::int64_t plane_line = 0, plane_segments = 0;
    std::size_t blocks = 0;
    std::uint64_t points = 0;              // complete records
    std::uint64_t points_first_block = 0;  // of them, in the first block
    std::uint64_t points_with_slip = 0;
    std::uint64_t eight_fields = 0, ten_fields = 0;  // points by their first line
    // Blocks that end before their declared count (a reader runs on into
    // the next block or the end), and points beyond a declared count.
    std::uint64_t short_blocks = 0, points_beyond_declared = 0;
    // Points with slip whose u1 samples' trapezoid sum is not 1 (to
    // sum_tolerance): the factor Instaseis' default puts on their moment.
    std::uint64_t trapezoid_not_one = 0;
    std::int64_t trapezoid_line = 0;
    double trapezoid_sum = 0.0;  // of the first
    std::uint64_t points_at_option_rigidity = 0;  // without a usable VS and DEN
    ReaderMoments reader_moments;
    Findings findings;
    FindingPlace place() const { return container == SrfContainer::text ? FindingPlace::line : FindingPlace::point; }
};

// A point as the inspection read it, SI units and degrees; its moment as
// the file's total sums it.
struct InspectedPoint {
    std::int64_t line = 0;
    std::size_t block = 0;  // the POINTS block, from 1
    double lon_deg = 0, lat_deg = 0, depth_km = 0, strike_deg = 0, dip_deg = 0, rake_deg = 0;
    double area_m2 = 0, slip_m = 0, onset_s = 0, rigidity_pa = 0, moment_nm = 0;
};

struct SrfMoment {
    double total_nm = 0.0;  // sum mu AREA |(SLIP1, SLIP2)|
    double first_onset_s = 0.0, end_s = 0.0;  // of the points with slip
};

// Where the source is: its hypocentre, with what places it, and the
// extent of its points.
struct SrfLocation {
    bool known = false;  // a point, or a PLANE, was read
    GeoPoint hypocentre;
    std::string source;  // "the PLANE's SHYP and DHYP (segment 1)", "the earliest point, at line 12"
    PointsExtent extent;
};

class Inspection final : public SrfVisitor {
public:
    // rigidity_pa: mu where a point gives no VS and DEN; dt: the moment
    // rate's step, 0 for the first point's DT.
    Inspection(double rigidity_pa, double dt) : rigidity_pa_(rigidity_pa), rate_(dt) {}

    // What only the whole file tells; once, after the reading.
    void finish();
    // The file was binary, read back as this text.
    void read_from(SrfContainer container) { facts_.container = container; }
    const SrfFacts& facts() const { return facts_; }
    const SrfMoment& moment() const { return moment_; }
    MomentRate moment_rate() && { return std::move(rate_).finish(); }
    // How often the first point's DT was doubled for the moment rate's step.
    int moment_rate_doublings() const { return rate_.doublings(); }
    const std::vector<InspectedPoint>& points() const { return points_; }
    SrfLocation location() const;

    void version(const std::string& text, std::int64_t line) override;
    void plane_segment(const PlaneSegment& segment) override;
    void plane(std::int64_t segments, std::int64_t line) override;
    void points_block(std::int64_t declared, std::int64_t line) override;
    void block_end(std::int64_t declared, std::int64_t found, std::int64_t line) override;
    void point(const SrfPoint& point) override;
    void truncated(std::int64_t line) override;
    void comment_line(std::int64_t line) override;
    void blank_at_line_end(std::int64_t line, bool sample_line) override;
    void long_line(std::int64_t line, std::uint64_t characters) override;
    void leading_zero(std::int64_t line, const std::string& field) override;

private:
    void check_samples(const SrfPoint& p);
    void check_trapezoid(const SrfPoint& p, double sum);
    void add_moment(const SrfPoint& p);
    void add_reader_moments(const SrfPoint& p, double moment_nm);
    double rigidity_of(const SrfPoint& p);
    void check_plausibility(const SrfPoint& p);
    // Where a line of the text is, in the file's own terms.
    std::string place_of(std::int64_t line) const;
    std::int64_t renumbered(std::int64_t line) const;

    double rigidity_pa_;
    SrfFacts facts_;
    SrfMoment moment_;
    SrfMomentRate rate_;
    bool any_slip_ = false;
    bool truncated_in_block_ = false;
    double first_dt_ = 0.0;
    std::int64_t first_dt_line_ = 0;
    std::array<double, 3> sums_{};  // of each component's samples
    std::vector<double> combined_;  // u1 and u2 scaled and joined
    // The moments of the points USGS marks, as written, and of those with
    // VS = DEN = -1 as a reader that takes mu = VS^2 DEN computes it.
    double km2_moment_nm_ = 0.0;
    std::vector<double> plane_cells_cm2_;  // each PLANE segment's cell
    double usgs_medium_read_nm_ = 0.0;
    std::vector<InspectedPoint> points_;
    std::vector<std::int64_t> point_lines_;  // each point's first, for a binary file's
    std::vector<PlaneSegment> planes_;
    PointsExtent extent_;
    GeoPoint earliest_;  // the point with slip of the earliest onset
    std::int64_t earliest_line_ = 0;
};

}  // namespace exp_slipv
