#include "platform/cpu.h"

#include <gtest/gtest.h>

#include <iostream>

namespace vel::platform {
namespace {

struct ClearLimit {
    ~ClearLimit() { clear_isa_limit(); }
};

TEST(Cpu, LimitLowersTheLevelButNeverRaisesIt) {
    ClearLimit guard;
    const Isa found = detected_isa();
    EXPECT_EQ(isa_level(), found);
    for (const Isa limit : {Isa::kScalar, Isa::kSse2, Isa::kSse41, Isa::kAvx2}) {
        limit_isa(limit);
        const Isa expect = static_cast<int32_t>(limit) < static_cast<int32_t>(found) ? limit : found;
        EXPECT_EQ(isa_level(), expect) << isa_name(limit);
    }
    clear_isa_limit();
    EXPECT_EQ(isa_level(), found);
}

TEST(Cpu, DetectionIsStableAndX86HasItsBaseline) {
    EXPECT_EQ(detected_isa(), detected_isa());
    // Which forms the other tests of this run compare with their references.
    std::cout << "detected instruction set: " << isa_name(detected_isa()) << "\n";
#if defined(__i386__) || defined(__x86_64__)
    // Both targets are built for SSE2 floating point.
    EXPECT_GE(static_cast<int32_t>(detected_isa()), static_cast<int32_t>(Isa::kSse2));
#endif
    EXPECT_STREQ(isa_name(Isa::kScalar), "scalar");
    EXPECT_STREQ(isa_name(Isa::kAvx2), "avx2");
}

}  // namespace
}  // namespace vel::platform
