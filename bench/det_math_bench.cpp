// The engine's own elementary functions against the C library's, on the
// argument ranges the engine feeds them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/math/det_math.h"

namespace {

std::vector<double> arguments(double lo, double hi) {
    std::vector<double> v(4096);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = lo + (hi - lo) * (static_cast<double>(i) + 0.5) / v.size();
    return v;
}

template <double (*F)(double)>
void run(benchmark::State& state, double lo, double hi) {
    const std::vector<double> args = arguments(lo, hi);
    for (auto _ : state)
        for (const double x : args) benchmark::DoNotOptimize(F(x));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(args.size()));
}

double own_sin(double x) {
    return vel::dmath::sin(x);
}
double lib_sin(double x) {
    return std::sin(x);
}
double own_exp(double x) {
    return vel::dmath::exp(x);
}
double lib_exp(double x) {
    return std::exp(x);
}
double own_pow(double x) {
    return vel::dmath::pow(x, 1.0 / 2.4);
}
double lib_pow(double x) {
    return std::pow(x, 1.0 / 2.4);
}

void BM_SinOwn(benchmark::State& s) {
    run<own_sin>(s, -12.6, 12.6);
}
void BM_SinLibrary(benchmark::State& s) {
    run<lib_sin>(s, -12.6, 12.6);
}
void BM_ExpOwn(benchmark::State& s) {
    run<own_exp>(s, -4.5, 0.0);
}
void BM_ExpLibrary(benchmark::State& s) {
    run<lib_exp>(s, -4.5, 0.0);
}
void BM_PowOwn(benchmark::State& s) {
    run<own_pow>(s, 0.0031308, 1.0);
}
void BM_PowLibrary(benchmark::State& s) {
    run<lib_pow>(s, 0.0031308, 1.0);
}

}  // namespace

BENCHMARK(BM_SinOwn);
BENCHMARK(BM_SinLibrary);
BENCHMARK(BM_ExpOwn);
BENCHMARK(BM_ExpLibrary);
BENCHMARK(BM_PowOwn);
BENCHMARK(BM_PowLibrary);
BENCHMARK_MAIN();
