// Effects whose pixels depend on themselves alone split the rows across the
// threads the host sets: through the exported door, every thread count gives
// the layer of one thread.
#include <gtest/gtest.h>

#include "effect_golden.h"
#include "velcore.h"

namespace vel::test {
namespace {

// Each case starts from a fresh engine; the thread count is set on it.
class ThreadedEffects : public EffectGolden {
  protected:
    void SetUp() override {
        EffectGolden::SetUp();
        VEL_SetThreadCount(threads_);
    }
    int32_t threads_ = 1;
};

TEST_F(ThreadedEffects, EveryThreadCountGivesTheLayerOfOne) {
    const GoldenCase cases[] = {
        {"Negative", {}, 0},
        {"Posterize", {}, 0},
        {"Solarize", {}, 0},
        {"Brightness and Contrast", {560, 650}, 0},
        {"Gamma", {700}, 0},
        {"Adjust Color Balance", {700, 450, 300, 600}, 0, 0, 0, {1, 1, 0}},
        {"Adjust HSL", {600, 300, 700}, 0},
        {"Adjust HSV", {400, 650, 350}, 0},
        {"Hyper Contrast", {300}, 0},
        {"Adjust Lab", {600, 350, 550}, 0},
        {"Basic Threshold", {450}, 0},
        {"Bas Relief", {400}, 0, 1},
        {"Vignette", {200, 500, 900, 300, 400, 200}, 0, 0, 0, {1, 1, 0, 0}},
    };
    for (const GoldenCase& c : cases) {
        threads_ = 1;
        const uint64_t one = run_case(c);
        for (int32_t threads : {2, 3, 7}) {
            threads_ = threads;
            EXPECT_EQ(run_case(c), one) << c.name << ", " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace vel::test
