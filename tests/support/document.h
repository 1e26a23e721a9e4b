// A document made through the exported interface and released afterwards, so
// every test starts from a known engine state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/engine.h"
#include "platform/heap.h"
#include "velcore.h"

namespace vel::test {

class DocumentTest : public ::testing::Test {
  protected:
    static constexpr int32_t kW = 64;
    static constexpr int32_t kH = 48;
    static constexpr int32_t kS = 32;

    // Every test starts from the state the library has at load, so tests do
    // not depend on the order they run in within one process.
    void SetUp() override {
        engine() = Engine{};
        VEL_CreateImage(nullptr, kW, kH, kS, 0);
    }
    void TearDown() override {
        allocation_failures_off();
        VEL_DeleteImage();
    }

    static std::vector<uint16_t> layer_pixels(int32_t slot) {
        std::vector<uint16_t> out(static_cast<size_t>(engine().doc.W) * engine().doc.H * 4);
        VEL_GetLayerData(out.data(), slot);
        return out;
    }
};

}  // namespace vel::test
