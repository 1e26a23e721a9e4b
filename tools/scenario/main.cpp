// velcore_scenario: loads the engine library the way the host does, checks
// that it has every export the sources implement, runs the scenario through
// the resolved pointers and prints one digest per step and a checksum over
// all of them. The Linux and Windows builds must print the same lines.
//
// usage: velcore_scenario LIBRARY            the scenario
//        velcore_scenario LIBRARY --platform the checks of the platform's own services
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "api.h"
#include "loader.h"
#include "scenario.h"

namespace {

// Generated from the sources at build time: every implemented export.
const char* const kExpected[] = {
#include "expected_exports.inc"
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--platform") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: velcore_scenario LIBRARY [--platform]\n");
        return 2;
    }
    const char* error = "";
    void* library = open_library(argv[1], &error);
    if (!library) {
        std::fprintf(stderr, "velcore_scenario: cannot load %s: %s\n", argv[1], error);
        return 1;
    }

    int missing = 0;
    for (const char* name : kExpected) {
        if (!find_export(library, name)) {
            std::printf("missing export %s\n", name);
            ++missing;
        }
    }
    std::printf("exports: %zu expected, %d missing\n", sizeof kExpected / sizeof kExpected[0], missing);

    Api api;
#define VEL_SCENARIO_RESOLVE(name)                                                \
    api.name = reinterpret_cast<decltype(api.name)>(find_export(library, #name)); \
    if (!api.name) {                                                              \
        std::printf("the scenario needs %s\n", #name);                            \
        ++missing;                                                                \
    }
    VEL_SCENARIO_EXPORTS(VEL_SCENARIO_RESOLVE)
#undef VEL_SCENARIO_RESOLVE
    if (missing) return 1;

    if (argc == 3) {
        const int failures = check_platform(api);
        return failures > 0 ? 1 : 0;
    }

    Digest total;
    for (std::size_t i = 0; i < kStepCount; ++i) {
        Digest d;
        kSteps[i].run(api, d);
        std::printf("step %-20s %016" PRIx64 "\n", kSteps[i].name, d.value());
        total.add(static_cast<uint32_t>(d.value()));
        total.add(static_cast<uint32_t>(d.value() >> 32));
    }
    std::printf("checksum %016" PRIx64 "\n", total.value());
    return 0;
}
