// What the inspector does to every field of an SRF: a decimal to its
// double (the common field by one exact operation, beside from_chars), and
// a chunk of sample lines cut into fields and converted.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "numbers/decimal_value.hpp"
#include "srf/reading/text_chunks.hpp"

namespace {

// Slip rates as SRF writers print them: %.6e (this program), %.5e and
// fixed %.5f (others).
std::vector<std::string> sample_fields(const char* format) {
    std::vector<std::string> fields;
    for (int i = 0; i < 4096; ++i) {
        const double t = i * 0.01;
        char text[64];
        std::snprintf(text, sizeof text, format, 37.0 * t * std::exp(-t) * (i % 7 == 0 ? -1.0 : 1.0));
        fields.emplace_back(text);
    }
    return fields;
}

template <typename Convert>
void run(benchmark::State& state, const char* format, Convert convert) {
    const std::vector<std::string> fields = sample_fields(format);
    std::size_t i = 0;
    for (auto _ : state) {
        double value = convert(fields[i]);
        benchmark::DoNotOptimize(value);
        i = (i + 1) % fields.size();
    }
}

double exact(const std::string& s) {
    double v = 0.0;
    if (!exp_slipv::exact_decimal(s.data(), s.data() + s.size(), v)) v = exp_slipv::field_value(s);
    return v;
}
double library(const std::string& s) {
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

void Read_E6(benchmark::State& s) { run(s, "%.6e", exact); }
void Read_E6_from_chars(benchmark::State& s) { run(s, "%.6e", library); }
void Read_E5(benchmark::State& s) { run(s, "%.5e", exact); }
void Read_F5(benchmark::State& s) { run(s, "%.5f", exact); }

// A chunk of sample lines, six fields a line, as the inspector's workers
// take it.
void ConvertChunk(benchmark::State& state) {
    const std::vector<std::string> fields = sample_fields("%.6e");
    exp_slipv::TextChunk chunk;
    for (std::size_t i = 0; chunk.bytes.size() < exp_slipv::TextChunk::default_size - 100; ++i)
        chunk.bytes.append(fields[i % fields.size()] + (i % 6 == 5 ? "\n" : " "));
    for (auto _ : state) {
        chunk.convert();
        benchmark::DoNotOptimize(chunk.values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(chunk.bytes.size()));
}

BENCHMARK(Read_E6);
BENCHMARK(Read_E6_from_chars);
BENCHMARK(Read_E5);
BENCHMARK(Read_F5);
BENCHMARK(ConvertChunk)->Unit(benchmark::kMicrosecond);

}  // namespace
