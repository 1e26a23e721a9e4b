// The engine's own elementary functions against the C library's, on the
// argument ranges the engine feeds them, and the double-double reference
// alone (what every call cost before the quick evaluations): report the
// Own / Library ratio of items per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/math/det_math.h"
#include "platform/math/det_math_detail.h"

namespace {

std::vector<double> arguments(double lo, double hi) {
    std::vector<double> v(4096);
    // Samples sit at the middle of 4096 equal steps, so neither end of the range is used. For
    // -12.6 to 12.6 the step is about 0.00615 and the first argument about -12.5969.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = lo + (hi - lo) * (static_cast<double>(i) + 0.5) / v.size();
    return v;
}

// The function is a template argument, not a run-time pointer, so the compiler knows the callee
// and can inline it where its body is visible. That is why the wrappers below all have the form
// double(double), with the exponent of pow fixed inside.
template <double (*F)(double)>
void run(benchmark::State& state, double lo, double hi) {
    const std::vector<double> args = arguments(lo, hi);
    for (auto _ : state)
        for (const double x : args) benchmark::DoNotOptimize(F(x));
    // An item is one call, and a pass over the table makes 4096 of them.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(args.size()));
}

using vel::dmath::detail::cos_reference;
using vel::dmath::detail::exp_reference;
using vel::dmath::detail::log_reference;
using vel::dmath::detail::pow_reference;
using vel::dmath::detail::sin_reference;

// clang-format off
double own_sin(double x) { return vel::dmath::sin(x); }
double lib_sin(double x) { return std::sin(x); }
double ref_sin(double x) { return sin_reference(x); }
double own_cos(double x) { return vel::dmath::cos(x); }
double lib_cos(double x) { return std::cos(x); }
double ref_cos(double x) { return cos_reference(x); }
double own_exp(double x) { return vel::dmath::exp(x); }
double lib_exp(double x) { return std::exp(x); }
double ref_exp(double x) { return exp_reference(x); }
double own_log(double x) { return vel::dmath::log(x); }
double lib_log(double x) { return std::log(x); }
double ref_log(double x) { return log_reference(x); }
double own_pow(double x) { return vel::dmath::pow(x, 1.0 / 2.4); }
double lib_pow(double x) { return std::pow(x, 1.0 / 2.4); }
double ref_pow(double x) { return pow_reference(x, 1.0 / 2.4); }
double own_pow3(double x) { return vel::dmath::pow(x, 1.0 / 3.0); }
double lib_pow3(double x) { return std::pow(x, 1.0 / 3.0); }

// The range spans 25.2 radians, just over four full turns, while the cosine runs use 6.3, just
// over one. All variants of a function must keep the same range, or their ratio means nothing.
void BM_SinOwn(benchmark::State& s) { run<own_sin>(s, -12.6, 12.6); }
void BM_SinLibrary(benchmark::State& s) { run<lib_sin>(s, -12.6, 12.6); }
void BM_SinReference(benchmark::State& s) { run<ref_sin>(s, -12.6, 12.6); }
void BM_CosOwn(benchmark::State& s) { run<own_cos>(s, -3.15, 3.15); }
void BM_CosLibrary(benchmark::State& s) { run<lib_cos>(s, -3.15, 3.15); }
void BM_CosReference(benchmark::State& s) { run<ref_cos>(s, -3.15, 3.15); }
void BM_ExpOwn(benchmark::State& s) { run<own_exp>(s, -4.5, 0.0); }
void BM_ExpLibrary(benchmark::State& s) { run<lib_exp>(s, -4.5, 0.0); }
void BM_ExpReference(benchmark::State& s) { run<ref_exp>(s, -4.5, 0.0); }
// e^700 is about 1e304, so both ends stay clear of overflow and of subnormal results. A double
// overflows a little above 709.
void BM_ExpWideOwn(benchmark::State& s) { run<own_exp>(s, -700.0, 700.0); }
void BM_ExpWideLibrary(benchmark::State& s) { run<lib_exp>(s, -700.0, 700.0); }
// The spacing is linear, with a step of about 0.244, so just four arguments lie below 1, the
// smallest near 0.123.
void BM_LogOwn(benchmark::State& s) { run<own_log>(s, 1e-3, 1e3); }
void BM_LogLibrary(benchmark::State& s) { run<lib_log>(s, 1e-3, 1e3); }
void BM_LogReference(benchmark::State& s) { run<ref_log>(s, 1e-3, 1e3); }
// The arguments are positive, as a real result with a fractional exponent requires.
void BM_PowOwn(benchmark::State& s) { run<own_pow>(s, 0.0031308, 1.0); }
void BM_PowLibrary(benchmark::State& s) { run<lib_pow>(s, 0.0031308, 1.0); }
void BM_PowReference(benchmark::State& s) { run<ref_pow>(s, 0.0031308, 1.0); }
void BM_PowCubeRootOwn(benchmark::State& s) { run<own_pow3>(s, 0.008856, 1.1); }
void BM_PowCubeRootLibrary(benchmark::State& s) { run<lib_pow3>(s, 0.008856, 1.1); }
// clang-format on

}  // namespace

// No unit is set, so times appear in nanoseconds for a whole pass of 4096 calls, not for one call.
BENCHMARK(BM_SinOwn);
BENCHMARK(BM_SinLibrary);
BENCHMARK(BM_SinReference);
BENCHMARK(BM_CosOwn);
BENCHMARK(BM_CosLibrary);
BENCHMARK(BM_CosReference);
BENCHMARK(BM_ExpOwn);
BENCHMARK(BM_ExpLibrary);
BENCHMARK(BM_ExpReference);
BENCHMARK(BM_ExpWideOwn);
BENCHMARK(BM_ExpWideLibrary);
BENCHMARK(BM_LogOwn);
BENCHMARK(BM_LogLibrary);
BENCHMARK(BM_LogReference);
BENCHMARK(BM_PowOwn);
BENCHMARK(BM_PowLibrary);
BENCHMARK(BM_PowReference);
BENCHMARK(BM_PowCubeRootOwn);
BENCHMARK(BM_PowCubeRootLibrary);
BENCHMARK_MAIN();
