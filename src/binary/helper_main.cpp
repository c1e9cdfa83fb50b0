// exp-slipv's helper for the binary formats: the one program that links
// their libraries, run by exp-slipv as a child, so that exp-slipv itself
// starts without loading them and a library that fails on a file fails
// alone.
//
//   exp-slipv-binary write-srf-hdf5 PATH < head text and point records
//   exp-slipv-binary read-srf-hdf5 PATH > SRF text
//   exp-slipv-binary write-nrf PATH CRS < point records (nrf_stream.hpp)
//   exp-slipv-binary read-nrf PATH CRS > SRF text
//   exp-slipv-binary identify PATH > "srf-hdf5" or "nrf"
//   exp-slipv-binary check-projection CRS
//
// The text read back holds each value as the shortest decimal that reads
// back to its float32 (its double, from an NRF), so that the text is the
// file.
//
// Exits 0 when the file is complete; else 1, with one line on standard
// error: "<errno> <call>" for a failure of the system (errno 0: none
// known), or "text <what>" where the input is not what was promised.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include <charconv>

#include "binary/fault_angles.hpp"
#include "binary/nrf_sink.hpp"
#include "binary/nrf_source.hpp"
#include "binary/nrf_stream.hpp"
#include "binary/projection.hpp"
#include "binary/srf_hdf5_sink.hpp"
#include "binary/srf_hdf5_source.hpp"
#include "binary/srf_records.hpp"

namespace {

// The libraries are handed points a piece at a time: at most this many
// points, and their samples are taken until there are about this many, so
// that memory is bounded however many samples a point has.
constexpr std::size_t points_per_write = 2048;
constexpr std::size_t samples_per_write = std::size_t{1} << 17;

// Exactly `size` bytes of standard input; false at its end before any.
bool read_exactly(void* into, std::size_t size) {
    const std::size_t got = std::fread(into, 1, size, stdin);
    if (got == size) return true;
    if (std::ferror(stdin)) throw exp_slipv::Hdf5Failure{errno, "read"};
    if (got == 0) return false;
    throw std::runtime_error("the points ended inside a record");
}

// The head is SRF text; the points follow as records, each with its u1
// samples.
constexpr std::uint64_t longest_head = std::uint64_t{1} << 30;
constexpr int most_samples = 1 << 30;

int write_srf_hdf5(const std::string& path) {
    using namespace exp_slipv;
    std::uint64_t head_size = 0;
    if (!read_exactly(&head_size, sizeof head_size) || head_size > longest_head) throw std::runtime_error("no head");
    std::string head(head_size, '\0');
    if (!read_exactly(head.data(), head.size())) throw std::runtime_error("no head");
    const SrfTextHead text = read_srf_head(head);
    SrfHdf5Sink sink(path, text.version, text.planes, static_cast<std::size_t>(text.point_count));
    std::vector<PointRecord> points;
    std::vector<float> samples;
    for (long long i = 0; i < text.point_count; ++i) {
        PointRecord point{};
        if (!read_exactly(&point, sizeof point)) throw std::runtime_error("the points ended early");
        if (point.nt1 < 0 || point.nt1 > most_samples) throw std::runtime_error("a point's NT1 out of range");
        points.push_back(point);
        const std::size_t at = samples.size();
        samples.resize(at + static_cast<std::size_t>(point.nt1));
        if (point.nt1 > 0 && !read_exactly(samples.data() + at, static_cast<std::size_t>(point.nt1) * sizeof(float)))
            throw std::runtime_error("the points ended early");
        if (points.size() == points_per_write || samples.size() >= samples_per_write) {
            sink.append(points, samples);
            points.clear();
            samples.clear();
        }
    }
    sink.append(points, samples);
    char extra = 0;
    if (read_exactly(&extra, 1)) throw std::runtime_error("more than the points counted");
    sink.close();
    return 0;
}


#if defined(__SANITIZE_ADDRESS__)
#define EXP_SLIPV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXP_SLIPV_ADDRESS_SANITIZER 1
#endif
#endif

// A file read is hostile until read: the libraries may take no more than a
// bounded memory and processor time for it.  The time grows with the file,
// generously: a real file is read at hundreds of megabytes a second.  The
// kernel ends the helper with SIGXCPU at the bound, which the program reports
// as a damaged file.
constexpr rlim_t base_cpu_seconds = 30;
constexpr rlim_t file_bytes_per_cpu_second = rlim_t{1} << 20;

void limit_reading(const std::string& path) {
#ifndef EXP_SLIPV_ADDRESS_SANITIZER
    constexpr rlim_t read_memory_limit = rlim_t{4} << 30;
    const rlimit memory{read_memory_limit, read_memory_limit};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // Built with AddressSanitizer, the helper holds its shadow memory as
    // terabytes of address space: no limit fits beneath it, and the
    // sanitizer's own bound on an allocation stands in for it.
    struct stat file {};
    const rlim_t bytes = ::stat(path.c_str(), &file) == 0 && file.st_size > 0 ? static_cast<rlim_t>(file.st_size) : 0;
    rlimit cpu{};
    if (getrlimit(RLIMIT_CPU, &cpu) != 0) return;
    // A bound the caller has set already stands: it can only be lowered.
    cpu.rlim_cur = std::min(cpu.rlim_cur, base_cpu_seconds + bytes / file_bytes_per_cpu_second);
    setrlimit(RLIMIT_CPU, &cpu);
}

class TextOut {
public:
    void real(float value) {
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        line_.append(digits, result.ptr);
        line_ += ' ';
    }
    void real(double value) {
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        line_.append(digits, result.ptr);
        line_ += ' ';
    }
    void whole(long long value) {
        line_ += std::to_string(value);
        line_ += ' ';
    }
    void word(const char* text) {
        line_ += text;
        line_ += ' ';
    }
    void end_line() {
        if (!line_.empty() && line_.back() == ' ') line_.back() = '\n';
        std::fwrite(line_.data(), 1, line_.size(), stdout);
        line_.clear();
    }

private:
    std::string line_;
};

int read_srf_hdf5(const std::string& path) {
    using namespace exp_slipv;
    limit_reading(path);
    SrfHdf5Source source(path);
    TextOut out;
    char version[32];
    const auto written = std::to_chars(version, version + sizeof version, source.version());
    std::string text(version, written.ptr);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    out.word(text.c_str());
    out.end_line();
    if (!source.planes().empty()) {
        out.word("PLANE"), out.whole(static_cast<long long>(source.planes().size())), out.end_line();
        for (const PlaneRecord& p : source.planes()) {
            out.real(p.elon), out.real(p.elat), out.whole(p.nstk), out.whole(p.ndip), out.real(p.len), out.real(p.wid);
            out.end_line();
            out.real(p.stk), out.real(p.dip), out.real(p.dtop), out.real(p.shyp), out.real(p.dhyp);
            out.end_line();
        }
    }
    out.word("POINTS"), out.whole(static_cast<long long>(source.point_count())), out.end_line();
    std::vector<PointRecord> points;
    std::vector<float> samples;
    for (std::size_t first = 0; first < source.point_count(); first += points_per_write) {
        source.read(first, std::min(points_per_write, source.point_count() - first), points, samples);
        std::size_t at = 0;
        for (const PointRecord& p : points) {
            out.real(p.lon), out.real(p.lat), out.real(p.dep), out.real(p.stk), out.real(p.dip), out.real(p.area);
            out.real(p.tinit), out.real(p.dt), out.real(p.vs), out.real(p.den);
            out.end_line();
            // SW4 reads u1 alone: SLIP2 and SLIP3 are given, their samples not.
            out.real(p.rake), out.real(p.slip1), out.whole(p.nt1), out.real(p.slip2), out.whole(0), out.real(p.slip3), out.whole(0);
            out.end_line();
            for (int k = 0; k < p.nt1; ++k) {
                out.real(samples[at++]);
                if ((k + 1) % 6 == 0 || k + 1 == p.nt1) out.end_line();
            }
        }
    }
    if (std::fflush(stdout) != 0) throw Hdf5Failure{errno, "write"};
    return 0;
}

int write_nrf(const std::string& path, const std::string& crs) {
    using namespace exp_slipv;
    const Projection projection(crs);
    std::uint64_t count = 0;
    if (!read_exactly(&count, sizeof count)) throw std::runtime_error("no point count");
    NrfSink sink(path, static_cast<std::size_t>(count));
    std::vector<NrfVector> centres;
    std::vector<NrfSubfault> subfaults;
    std::vector<std::uint64_t> counts;
    std::vector<double> samples[3];
    const auto hand_on = [&] {
        sink.append(centres, subfaults, counts, samples);
        centres.clear(), subfaults.clear(), counts.clear();
        for (std::vector<double>& component : samples) component.clear();
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        NrfPointRecord record{};
        if (!read_exactly(&record, sizeof record)) throw std::runtime_error("the points ended early");
        NrfVector centre{0.0, 0.0, record.z_m};
        projection.project(record.lon_deg, record.lat_deg, centre.x, centre.y);
        centres.push_back(centre);
        subfaults.push_back(record.subfault);
        for (int c = 0; c < 3; ++c) {
            counts.push_back(record.counts[c]);
            std::vector<double>& component = samples[c];
            const std::size_t at = component.size();
            component.resize(at + record.counts[c]);
            if (record.counts[c] > 0 && !read_exactly(component.data() + at, record.counts[c] * sizeof(double)))
                throw std::runtime_error("the points ended early");
        }
        if (centres.size() == points_per_write ||
            samples[0].size() + samples[1].size() + samples[2].size() >= samples_per_write)
            hand_on();
    }
    hand_on();
    char extra = 0;
    if (read_exactly(&extra, 1)) throw std::runtime_error("more than the points counted");
    sink.close();
    return 0;
}

// An NRF holds mu, not the medium: its text carries mu as VS^2 DEN at
// this density, the one the rupture mode assumes where a model gives mu
// alone.
constexpr double nrf_density_g_cm3 = 2.7;
constexpr double cm_per_m = 100.0;
constexpr double cm2_per_m2 = 1e4;
constexpr double km_per_m = 1e-3;
constexpr double kg_m3_per_g_cm3 = 1000.0;

void samples_out(TextOut& out, const double* samples, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        out.real(samples[k] * cm_per_m);
        if ((k + 1) % 6 == 0 || k + 1 == count) out.end_line();
    }
}

int read_nrf(const std::string& path, const std::string& crs) {
    using namespace exp_slipv;
    limit_reading(path);
    const Projection projection(crs);
    NrfSource source(path);
    TextOut out;
    out.word("2.0"), out.end_line();
    out.word("POINTS"), out.whole(static_cast<long long>(source.point_count())), out.end_line();
    NrfPiece piece;
    for (std::size_t first = 0; first < source.point_count(); first += points_per_write) {
        const std::size_t count = std::min(points_per_write, source.point_count() - first);
        source.read(first, count, piece);
        for (std::size_t i = 0; i < count; ++i) {
            const NrfSubfault& s = piece.subfaults[i];
            double lon = 0.0, lat = 0.0;
            projection.unproject(piece.centres[i].x, piece.centres[i].y, lon, lat);
            const FaultAngles angles = fault_angles(s.normal, s.tan1);
            const bool medium = s.mu > 0.0;
            out.real(lon), out.real(lat), out.real(-piece.centres[i].z * km_per_m), out.real(angles.strike_deg);
            out.real(angles.dip_deg), out.real(s.area * cm2_per_m2), out.real(s.tinit), out.real(s.timestep);
            out.real(medium ? std::sqrt(s.mu / (nrf_density_g_cm3 * kg_m3_per_g_cm3)) * cm_per_m : 0.0);
            out.real(medium ? nrf_density_g_cm3 : 0.0);
            out.end_line();
            // The samples are the slip: SLIP is their sum times the step.
            out.real(angles.rake_deg);
            for (int c = 0; c < 3; ++c) {
                const std::size_t from = piece.offsets[i][c] - piece.offsets[0][c];
                const std::size_t n = piece.offsets[i + 1][c] - piece.offsets[i][c];
                double sum = 0.0;
                for (std::size_t k = 0; k < n; ++k) sum += piece.samples[c][from + k];
                out.real(sum * s.timestep * cm_per_m), out.whole(static_cast<long long>(n));
            }
            out.end_line();
            for (int c = 0; c < 3; ++c) {
                const std::size_t from = piece.offsets[i][c] - piece.offsets[0][c];
                samples_out(out, piece.samples[c].data() + from, piece.offsets[i + 1][c] - piece.offsets[i][c]);
            }
        }
    }
    if (std::fflush(stdout) != 0) throw Hdf5Failure{errno, "write"};
    return 0;
}

// Which of the two HDF5-based files this is, by what it holds.
int identify(const std::string& path) {
    using namespace exp_slipv;
    limit_reading(path);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
    if (H5Fis_hdf5(path.c_str()) <= 0) throw std::runtime_error("not an HDF5 file");
    Handle file = made("open", H5Fclose, [&] { return H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT); });
    if (H5Lexists(*file, "sroffsets", H5P_DEFAULT) > 0) {
        std::fputs("nrf\n", stdout);
    } else if (H5Lexists(*file, "POINTS", H5P_DEFAULT) > 0) {
        std::fputs("srf-hdf5\n", stdout);
    } else {
        throw std::runtime_error("an HDF5 file that is neither SW4's binary SRF (no POINTS) nor SeisSol's NRF (no sroffsets)");
    }
    if (std::fflush(stdout) != 0) throw Hdf5Failure{errno, "write"};
    return 0;
}

int check_projection(const std::string& crs) {
    const exp_slipv::Projection projection(crs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc >= 2 ? argv[1] : "";
    // The files are the run's own until renamed, or read only: no lock is
    // needed, and some file systems refuse one.
    setenv("HDF5_USE_FILE_LOCKING", "FALSE", 1);
    try {
        if (argc == 3 && command == "identify") return identify(argv[2]);
        if (argc == 3 && command == "write-srf-hdf5") return write_srf_hdf5(argv[2]);
        if (argc == 3 && command == "read-srf-hdf5") return read_srf_hdf5(argv[2]);
        if (argc == 4 && command == "write-nrf") return write_nrf(argv[2], argv[3]);
        if (argc == 4 && command == "read-nrf") return read_nrf(argv[2], argv[3]);
        if (argc == 3 && command == "check-projection") return check_projection(argv[2]);
        std::fprintf(stderr, "text usage: write-srf-hdf5 PATH | read-srf-hdf5 PATH | write-nrf PATH CRS | read-nrf PATH CRS | identify PATH | check-projection CRS\n");
        return 2;
    } catch (const exp_slipv::Hdf5Failure& failure) {
        std::fprintf(stderr, "%d %s\n", failure.error, failure.call);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "text %s\n", error.what());
    }
    return 1;
}
