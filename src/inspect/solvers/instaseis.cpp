// Instaseis' from_srf_file: no version line needed, exactly 8 fields on a
// point's first line (a 2.0 line fails), PLANE and comments skipped, the
// first POINTS block only, a search for POINTS that never ends without
// one; u2 turned by the wrong rake, u3 refused; M0 = AREA SLIP1 32 GPa and
// the samples taken as the moment-rate shape as they are, so that its
// default (normalize=False) multiplies the moment by their trapezoid sum.
#include "inspect/solver_reader.hpp"

#include "srf/srf_layout.hpp"
#include "wording/figure_text.hpp"

namespace exp_slipv {
namespace {

constexpr double pa_per_gpa = 1e9;

Verdict judge(const SrfFacts& f) {
    Verdict v;
    judge_shared_rules(f, v);
    if (f.blocks == 0) v.cannot("no POINTS line: it searches for one forever, and the call never returns");
    if (f.ten_fields > 0)
        v.cannot("it needs exactly 8 fields on a point's first line; " + count_of(f.ten_fields, "points") +
                 " have 10 (VS and DEN)");
    if (f.findings.has(Finding::u3_used)) v.cannot("it refuses u3 slip " + where(f, Finding::u3_used));
    if (f.blocks > 1)
        v.but("it reads the first POINTS block only: " + count_of(f.points - f.points_first_block, "points") + " of " +
              std::to_string(f.points) + " in " + count_of(f.blocks - 1, "later blocks") + " are lost");
    if (f.findings.has(Finding::u2_used))
        v.but("it turns u2 slip by the wrong rake " + where(f, Finding::u2_used));
    if (f.findings.has(Finding::zero_samples_with_slip))
        v.but("it gives a moment from SLIP1 but no moment rate where every sample is 0 (with normalize=True, 0/0) " +
              where(f, Finding::zero_samples_with_slip));
    if (f.trapezoid_not_one > 0)
        v.but("with normalize=False, its default, it multiplies a point's moment by its samples' trapezoid sum (" +
              count_of(f.trapezoid_not_one, "points") + (f.trapezoid_not_one == 1 ? ", at " : ", the first at ") +
              place_text(f.place(), f.trapezoid_line) +
              ": " + figure_text(f.trapezoid_sum) + "); give normalize=True");
    v.moment = ReaderMoment{instaseis_rigidity_pa * f.reader_moments.first_block_slip1_area_m3,
                            "AREA SLIP1 at its fixed mu of " + figure_text(instaseis_rigidity_pa / pa_per_gpa) + " GPa" +
                                (f.trapezoid_not_one > 0 ? ", with normalize=True" : ""),
                            false};
    return v;
}

constexpr SolverReader reader{.name = "Instaseis", .input = "from_srf_file", .rank = 3, .judge = judge};
const bool registered = register_solver_reader(reader);

}  // namespace
}  // namespace exp_slipv
