#include "inspect/srf_reading.hpp"

#include <memory>
#include <string>

#include "inspect/cmt/cmt_list.hpp"
#include "inspect/solver_reader.hpp"
#include "moment/corner_fit.hpp"
#include "model/model_reader.hpp"
#include "parallel/progress.hpp"
#include "srf/reading/srf_reader.hpp"
#include "srf/reading/text_chunks.hpp"

namespace exp_slipv {

namespace {

// Enough of a file's start to tell a CMTSOLUTION list from an SRF.
constexpr std::size_t head_bytes = 4096;

// A rupture model given to the inspector is named as what it is, with the
// mode that reads it, rather than refused for a field it never meant.
ModelError named_refusal(const InspectOptions& o, const std::string& head, const ModelError& error) {
    const std::string_view format = identified_model_format(head);
    if (format.empty()) return error;
    return ModelError{1, "a rupture model (" + std::string(format) + "), not an SRF: 'exp-slipv rupture " + o.srf_path + "' reads it"};
}

// Progress by the bytes read, on a terminal where asked.
class ShowingInspection final : public SrfVisitor {
public:
    ShowingInspection(Inspection& inner, std::uint64_t size, bool show)
        : inner_(inner), size_(size), shown_(show ? std::make_unique<Progress>("reading the SRF") : nullptr) {}
    void version(const std::string& t, std::int64_t l) override { inner_.version(t, l); }
    void plane_segment(const PlaneSegment& s) override { inner_.plane_segment(s); }
    void plane(std::int64_t s, std::int64_t l) override { inner_.plane(s, l); }
    void points_block(std::int64_t d, std::int64_t l) override { inner_.points_block(d, l); }
    void block_end(std::int64_t d, std::int64_t f, std::int64_t l) override { inner_.block_end(d, f, l); }
    void point(const SrfPoint& p) override { inner_.point(p); }
    void truncated(std::int64_t l) override { inner_.truncated(l); }
    void comment_line(std::int64_t l) override { inner_.comment_line(l); }
    void blank_at_line_end(std::int64_t l, bool s) override { inner_.blank_at_line_end(l, s); }
    void long_line(std::int64_t l, std::uint64_t c) override { inner_.long_line(l, c); }
    void leading_zero(std::int64_t l, const std::string& f) override { inner_.leading_zero(l, f); }
    void progress(std::uint64_t bytes) override {
        if (shown_) shown_->update(static_cast<double>(bytes), static_cast<double>(size_));
    }

private:
    Inspection& inner_;
    std::uint64_t size_;
    std::unique_ptr<Progress> shown_;
};

}  // namespace

bool read_inspected_srf(const InspectOptions& o, SrfReading& reading, bool show_progress, const ReadingEnds& ends) {
    try {
        SrfFile file(o.srf_path);
        ReadBytes read = file.reader();
        // What the file is, told by its first lines.
        std::string head = peek_head(read, head_bytes, tells_cmt_list);
        if (looks_like_cmt_list(head)) {
            ends.cmt_list(replaying(std::move(head), std::move(read)));
            return false;
        }
        // A binary file is read back as its text; the library reads it by
        // its name, which a pipe's bytes have not.
        reading.binary = looks_like_hdf5(head);
        if (reading.binary && file.size() == 0)
            ends.refuse(ModelError{0, "an HDF5 file, which is read by its name: give the file itself, not a pipe"});
        if (reading.binary) {
            reading.kind = binary_kind(o.srf_path);
            if (reading.kind == BinaryKind::nrf && o.projection.empty()) ends.need_projection();
            reading.inspection.read_from(reading.kind == BinaryKind::nrf ? SrfContainer::nrf : SrfContainer::srf_hdf5);
        }
        TextChunks chunks(reading.binary ? binary_srf_text(o.srf_path, reading.kind, o.projection)
                                         : replaying(std::move(head), std::move(read)),
                          o.threads);
        ShowingInspection showing(reading.inspection, reading.binary ? 0 : file.size(), show_progress);
        try {
            read_srf(chunks, showing);
            // The grid is laid once the file is read: a refusal of it
            // names the point that made it too long.
            reading.inspection.finish();
            reading.rate = std::move(reading.inspection).moment_rate();
        } catch (const ModelError& error) {
            ends.refuse(named_refusal(o, file.head(), error));
        } catch (const ModelReadFailure& failure) {
            ends.fail(failure);
        }
    } catch (const ModelError& error) {
        ends.refuse(error);
    } catch (const ModelReadFailure& failure) {
        ends.fail(failure);
    }
    return true;
}

InspectedFigures inspected_figures(const InspectOptions& o, const SrfReading& reading) {
    InspectedFigures out;
    InspectFigures& figures = out.figures;
    const MomentRate& rate = reading.rate;
    figures.file = o.srf_path;
    figures.rigidity_pa = o.rigidity_pa;
    figures.facts = reading.inspection.facts();
    figures.moment = reading.inspection.moment();
    figures.location = reading.inspection.location();
    figures.mw = moment_magnitude(figures.moment.total_nm);
    figures.dt = rate.dt;
    figures.dt_doublings = reading.inspection.moment_rate_doublings();
    figures.series = series_figures(rate);
    out.spectrum = padded_sampled_spectrum(rate, figures.series);
    figures.spectrum_grid.df = out.spectrum.df;
    figures.spectrum_grid.corner_hz = out.spectrum.corner_hz;
    figures.record_moment_nm = rate.moment.empty() ? 0.0 : rate.moment.back();
    for (const SolverReader* reader : solver_readers(figures.facts.container)) figures.verdicts.emplace_back(reader, reader->judge(figures.facts));
    return out;
}

}  // namespace exp_slipv
