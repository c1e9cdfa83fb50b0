// The transform, and the file work of a run, in a temporary directory.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <complex>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "transform/dwvfast.hpp"
#include "pulse/parameters.hpp"
#include "pulse/slip_file.hpp"
#include "source/shapes/brune.hpp"
#include "pulse/spectrum_file.hpp"

namespace {

// Runs the benchmark with a fresh temporary directory as working directory.
class InTempDir {
public:
    // The old working directory is taken first so the destructor can return to it; mkdtemp fills
    // the XXXXXX in place, hence the writable string.
    InTempDir() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "exp-slipv-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        std::filesystem::current_path(dir_);
    }
    // Leaving the directory before removing it keeps the process from standing in a deleted
    // directory.
    ~InTempDir() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }

private:
    std::filesystem::path previous_, dir_;
};

const exp_slipv::Parameters defaults;
const exp_slipv::BruneSource source(exp_slipv::default_tau);
// mom = default_nt + 1 entries for the shared sample and spectrum arrays.
constexpr std::int32_t mom = exp_slipv::default_nt + 1;
double svwave[mom];
std::complex<double> svamp[mom];

void Dwvfast8192(benchmark::State& state) {
    std::vector<std::complex<double>> input(8192);
    // A fixed seed gives every run the same input.
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (auto& v : input) v = {unit(random), 0.0};
    std::vector<std::complex<double>> a(input.size());
    for (auto _ : state) {
        // Restored each iteration so each timed transform starts from the same data, not the
        // previous result.
        a = input;
        dwvfast(8192, a.data(), 8192, -1);
        benchmark::DoNotOptimize(a.data());
    }
}

void SlipFile(benchmark::State& state) {
    InTempDir dir;
    for (auto _ : state) exp_slipv::write_slip_file(svwave, defaults, source);
}

void BothFiles(benchmark::State& state) {
    InTempDir dir;
    // Twice pai over the record length nt·dt: with nt 4096 and dt 0.01, 2·pai/40.96, about 0.1534.
    const double dom = (exp_slipv::pai + exp_slipv::pai) / (defaults.nt * defaults.dt);
    for (auto _ : state) {
        exp_slipv::write_slip_file(svwave, defaults, source);
        exp_slipv::transform_velocity(svwave, svamp, defaults.nt, defaults.nt, mom);
        // Only nt/2 spectrum entries are written.
        exp_slipv::write_spectrum_file(svamp, dom, defaults.nt / 2, defaults, source);
    }
}

BENCHMARK(Dwvfast8192)->Unit(benchmark::kMicrosecond);
BENCHMARK(SlipFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BothFiles)->Unit(benchmark::kMillisecond);

}  // namespace
