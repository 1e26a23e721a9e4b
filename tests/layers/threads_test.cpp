// Merges, stroke commits' compositing and the view split over threads give
// the bytes of one thread, whatever the count and however the rows divide.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/engine.h"
#include "velcore.h"

namespace {

// 157 is prime, so its rows never divide evenly among 2, 3, 5, 8 or 64 threads.
constexpr int32_t kW = 203, kH = 157;  // bands of unequal heights

// Xorshift generator that keeps its state in s. The state must not be zero, because zero only
// yields zero; the same seed repeats the same pixels.
uint32_t next(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

class Threads : public ::testing::Test {
  protected:
    void SetUp() override {
        VEL_CreateImage(nullptr, kW, kH, 8, 0);
        // Three times the canvas, so the 3/1 view is not clipped.
        VEL_SetViewSize(kW * 3, kH * 3);
        const char* modes[] = {"Normal",     "Multiply",         "Layer Mask",
                               "Soft Light", "Alpha Smooth Lum", "Normal"};
        uint32_t s = 12345;
        for (int32_t slot = 1; slot <= 6; ++slot) {
            VEL_CreateLayer(slot, kW, kH);
            VEL_SetLayerOptions(slot, 1, 0, 60 + 7 * slot, modes[slot - 1]);
            uint16_t* px = vel::engine().layers.slots[slot].pixels.data();
            // Noise in all four channels, alpha included, makes a row composited wrongly or twice
            // likely to show.
            for (int32_t i = 0; i < kW * kH * 4; ++i) px[i] = static_cast<uint16_t>(next(s));
        }
        VEL_SetLayer(2);
    }
    void TearDown() override {
        // The count lives in the engine and would carry over into the next test.
        VEL_SetThreadCount(1);
        VEL_DeleteImage();
    }
};

TEST_F(Threads, CountsOutsideTheRangeMeanOne) {
    const struct {
        // Values beyond 64 are not clamped to 64: 65 falls back to 1 just as 0 does.
        int32_t asked, kept;
    } cases[] = {{4, 4}, {64, 64}, {0, 1}, {-3, 1}, {65, 1}, {INT32_MIN, 1}};
    for (const auto& c : cases) {
        VEL_SetThreadCount(c.asked);
        EXPECT_EQ(vel::engine().core.thread_count, c.kept) << c.asked;
    }
}

TEST_F(Threads, FlatteningIsTheSameForEveryCount) {
    std::vector<uint16_t> want(kW * kH * 4), got(want.size());
    VEL_Merge(want.data());
    for (int32_t threads : {2, 3, 8, 64}) {
        VEL_SetThreadCount(threads);
        // Cleared, so rows that no thread wrote cannot match through the previous result.
        std::fill(got.begin(), got.end(), 0);
        VEL_Merge(got.data());
        EXPECT_EQ(want, got) << threads;
    }
}

TEST_F(Threads, ViewsAreTheSameForEveryCount) {
    const int32_t scales[][2] = {{1, 1}, {1, 2}, {3, 1}};
    for (const auto& sc : scales) {
        VEL_SetScale(sc[0], sc[1]);
        // Holds the 3/1 view, 609 pixels of three bytes by 471 rows; smaller views leave the rest
        // zero in both buffers.
        std::vector<uint8_t> want(kW * 9 * kH * 3), got(want.size());
        // The previous scale ended with 64 threads, and the reference must come from one.
        VEL_SetThreadCount(1);
        VEL_Render(want.data(), kW * 9, 0, 0, kW, kH);
        for (int32_t threads : {2, 5, 64}) {
            VEL_SetThreadCount(threads);
            std::fill(got.begin(), got.end(), 0);
            VEL_Render(got.data(), kW * 9, 0, 0, kW, kH);
            EXPECT_EQ(want, got) << threads << " threads, scale " << sc[0] << "/" << sc[1];
        }
    }
}

}  // namespace
