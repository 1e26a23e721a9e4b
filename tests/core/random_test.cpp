/*
 * Checks the random generator, and the byte tables filled from it, against ref_next. Setting
 * ref_state to the engine's seed and stepping it once per entry reproduces a table, so the
 * reference must draw in the same order as the engine. Seeds set here stay in the shared engine
 * for later tests.
 */
#include "core/random.h"
#include "core/engine.h"
#include "support/document.h"

namespace vel {
namespace {

// A plain copy of the generator rule for reference values.
uint32_t ref_state;
// The unsigned state wraps at 32 bits, and bits 16 to 30 form the output, 0 to 32767.
int32_t ref_next() {
    ref_state = ref_state * 214013u + 2531011u;
    return static_cast<int32_t>((ref_state >> 16) & 0x7FFF);
}

TEST(Random, SeedZeroGivesThirtyEight) {
    Rng rng;
    EXPECT_EQ(rng.state, 1u);
    rng.seed(0);
    // From state 0 the first step leaves 2531011, and 2531011 / 65536 = 38.6 gives 38.
    EXPECT_EQ(rng.next(), 38);
    EXPECT_EQ(rng.state, 2531011u);
}

TEST(Random, GritTablesComeFromOneSequence) {
    VEL_SetRandomSeed(77);
    VEL_CreateImage(nullptr, 8, 8, 4, 0);
    const PaintState& p = engine().paint;
    ref_state = 77;
    for (int i = 0; i < 5000; ++i) {
        // One draw serves both tables at the same index; a draw for each would shift every later
        // entry.
        const int32_t out = ref_next();
        ASSERT_EQ(p.grit_a.data[static_cast<size_t>(i)], static_cast<uint8_t>(out % 255)) << i;
        ASSERT_EQ(p.grit_b.data[static_cast<size_t>(i)], static_cast<uint8_t>(out % 254)) << i;
    }
    EXPECT_EQ(p.grit_a.modulus, 255);
    EXPECT_EQ(p.grit_b.modulus, 254);
    EXPECT_EQ(p.grit_a.seed, 77);
    VEL_DeleteImage();
}

TEST(Random, SameSeedKeepsTablesOtherSeedRemakesThem) {
    VEL_SetRandomSeed(5);
    VEL_CreateImage(nullptr, 8, 8, 4, 0);
    const uint8_t* a = engine().paint.grit_a.data.data();
    const uint32_t state_after = engine().core.rng.state;
    VEL_NewSize(nullptr, 9, 9, 4, 0);
    EXPECT_EQ(engine().paint.grit_a.data.data(), a);  // kept, no redraw
    EXPECT_EQ(engine().core.rng.state, state_after);
    VEL_DeleteImage();
    VEL_CreateImage(nullptr, 8, 8, 4, 0);
    // Keeping the tables and redrawing them from seed 5 both end in this state, so the check holds
    // either way.
    EXPECT_EQ(engine().core.rng.state, state_after);

    VEL_SetRandomSeed(6);
    VEL_NewSize(nullptr, 8, 8, 4, 0);
    EXPECT_EQ(engine().paint.grit_a.seed, 6);
    EXPECT_EQ(engine().paint.grit_b.seed, 6);
    ref_state = 6;
    EXPECT_EQ(engine().paint.grit_a.data[0], static_cast<uint8_t>(ref_next() % 255));
    VEL_DeleteImage();
}

TEST(Random, TableFailureKeepsItsParameters) {
    RandByteArray table;
    inject_allocation_failure(0);
    MakeRandArrayByte(table, 256, 100);
    allocation_failures_off();
    EXPECT_STREQ(VEL_GetLastError(), "MakeRandArrayByte Excpt");
    EXPECT_FALSE(table.data);
    EXPECT_EQ(table.length, 0);
    EXPECT_EQ(table.modulus, 0);
    MakeRandArrayByte(table, 1000, 30);  // values 0..999 keep their low 8 bits
    ASSERT_TRUE(table.data);
    // The table starts from the engine's current seed, whichever test set it last. A value of 300
    // would be stored as 300 - 256 = 44.
    ref_state = static_cast<uint32_t>(engine().core.random_seed);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(table.data[static_cast<size_t>(i)], static_cast<uint8_t>(ref_next() % 1000));
}

}  // namespace
}  // namespace vel
