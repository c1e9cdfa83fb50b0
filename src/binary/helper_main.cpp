// exp-slipv's helper for the binary formats: the one program that links
// their libraries, run by exp-slipv as a child, so that exp-slipv itself
// starts without loading them and a library that fails on a file fails
// alone.
//
//   exp-slipv-binary write-srf-hdf5 PATH < SRF text
//   exp-slipv-binary read-srf-hdf5 PATH > SRF text
//
// The text read back holds each value as the shortest decimal that reads
// back to its float32, so that the text is the file.
//
// Exits 0 when the file is complete; else 1, with one line on standard
// error: "<errno> <call>" for a failure of the system (errno 0: none
// known), or "text <what>" where the input is not what was promised.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <charconv>

#include "binary/srf_hdf5_sink.hpp"
#include "binary/srf_hdf5_source.hpp"
#include "binary/srf_records.hpp"

namespace {

constexpr std::size_t points_per_write = 2048;

int write_srf_hdf5(const std::string& path) {
    using namespace exp_slipv;
    SrfTextRecords text(stdin);
    SrfHdf5Sink sink(path, text.version(), text.planes(), static_cast<std::size_t>(text.point_count()));
    std::vector<PointRecord> points;
    std::vector<float> samples, one;
    PointRecord point{};
    while (text.next(point, one)) {
        points.push_back(point);
        samples.insert(samples.end(), one.begin(), one.end());
        if (points.size() == points_per_write) {
            sink.append(points, samples);
            points.clear();
            samples.clear();
        }
    }
    sink.append(points, samples);
    sink.close();
    return 0;
}

// A file read is hostile until read: the library may not take more than
// this much memory for it.
constexpr rlim_t read_memory_limit = rlim_t{4} << 30;

class TextOut {
public:
    void real(float value) {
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
    const rlimit limit{read_memory_limit, read_memory_limit};
    setrlimit(RLIMIT_AS, &limit);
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

}  // namespace

int main(int argc, char** argv) {
    const bool writing = argc == 3 && std::strcmp(argv[1], "write-srf-hdf5") == 0;
    const bool reading = argc == 3 && std::strcmp(argv[1], "read-srf-hdf5") == 0;
    if (!writing && !reading) {
        std::fprintf(stderr, "text usage: write-srf-hdf5 PATH | read-srf-hdf5 PATH\n");
        return 2;
    }
    try {
        return writing ? write_srf_hdf5(argv[2]) : read_srf_hdf5(argv[2]);
    } catch (const exp_slipv::Hdf5Failure& failure) {
        std::fprintf(stderr, "%d %s\n", failure.error, failure.call);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "text %s\n", error.what());
    }
    return 1;
}
