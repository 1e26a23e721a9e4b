/*
 * Exercises small services for the host: error text, start directory, memory blocks, display
 * changes, system figures and file renaming. The error text and the start directory live in fixed
 * buffers inside the shared engine().core, so what one test sets is still there for the next. Much
 * of the checking is at the limits: text that is too long, null pointers and negative sizes.
 */
#include <cstring>
#include <string>

#include "core/engine.h"
#include "platform/os/display.h"
#include "support/document.h"

namespace vel {
namespace {

TEST(LastError, EmptyUntilSetAndCutAt511) {
    // This resets the whole core state, so the start directory and the random seed go back to
    // their defaults too.
    engine().core = CoreState{};  // as at load
    EXPECT_STREQ(VEL_GetLastError(), "");
    const std::string long_text(600, 'x');
    VEL_SetLastError(long_text.c_str());
    EXPECT_EQ(std::string(VEL_GetLastError()), long_text.substr(0, 511));
    EXPECT_EQ(VEL_GetLastError()[511], '\0');
    VEL_SetLastError("short");
    EXPECT_STREQ(VEL_GetLastError(), "short");
    EXPECT_EQ(VEL_GetLastError()[6], '\0');  // the rest is cleared, not left over
    VEL_SetLastError(nullptr);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

TEST(StartDir, KeepsPathsShorterThanTheBuffer) {
    VEL_SetStartDir("/tmp/a");
    EXPECT_STREQ(engine().core.start_dir, "/tmp/a");
    // 1024 characters leave no room for the terminator, so the path is refused whole and the old
    // one stays, unlike the error text, which is cut.
    VEL_SetStartDir(std::string(1024, 'p').c_str());
    EXPECT_STREQ(engine().core.start_dir, "/tmp/a");
    const std::string fits(1023, 'q');
    VEL_SetStartDir(fits.c_str());
    EXPECT_EQ(std::string(engine().core.start_dir), fits);
    VEL_SetStartDir(nullptr);
    EXPECT_EQ(std::string(engine().core.start_dir), fits);
}

TEST(HostUtilities, MemoryBlocksAndCopies) {
    auto* block = static_cast<uint8_t*>(VEL_Alloc(16));
    ASSERT_NE(block, nullptr);
    const uint8_t src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    VEL_Memcpy(block, src, 16);
    EXPECT_EQ(std::memcmp(block, src, 16), 0);
    VEL_Memcpy(nullptr, src, 16);
    VEL_Memcpy(block, nullptr, 16);
    VEL_Memcpy(block, src, -4);
    // Byte 0 still comes from the first copy; the null and negative calls have to return without
    // copying.
    EXPECT_EQ(block[0], 1);
    VEL_Free(block);
    VEL_Free(nullptr);
    EXPECT_EQ(VEL_Alloc(-1), nullptr);
    int x = 0;
    EXPECT_EQ(BankAdrs(&x), &x);
}

TEST(HostUtilities, DisplayChangeIsReportedOnce) {
    // Needs no change to be pending, because reading the flag is what clears it.
    EXPECT_EQ(VEL_IsDisplayChanged(), 0);
    platform::raise_display_change();
    EXPECT_EQ(VEL_IsDisplayChanged(), 1);
    EXPECT_EQ(VEL_IsDisplayChanged(), 0);
}

TEST(HostUtilities, SystemFigures) {
    EXPECT_GT(VEL_GetTotalPhyMemory(), 0);
    // The figures differ by machine, so only their signs and their order are checked.
    EXPECT_LE(VEL_GetAvailPhyMemory(), VEL_GetTotalPhyMemory());
    EXPECT_GE(VEL_GetTotalPgMemory(), VEL_GetTotalPhyMemory());
    EXPECT_GT(VEL_GetTotalVirMemory(), 0);
    EXPECT_LE(VEL_GetAvailVirMemory(), VEL_GetTotalVirMemory());
    // The top byte must be clear, which leaves a 24-bit colour.
    EXPECT_EQ(VEL_GetWindowBackgroundColor() & 0xFF000000, 0);
    EXPECT_EQ(VEL_GetWindowTextColor() & 0xFF000000, 0);
}

TEST(HostUtilities, RenameFile) {
    const std::string from = ::testing::TempDir() + "vel_rename_a.txt";
    const std::string to = ::testing::TempDir() + "vel_rename_b.txt";
    std::remove(to.c_str());
    std::FILE* f = std::fopen(from.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(VEL_RenameFile(from.c_str(), to.c_str()), 1);
    // The first rename used up the source, so the same call now has nothing to move.
    EXPECT_EQ(VEL_RenameFile(from.c_str(), to.c_str()), 0);
    EXPECT_EQ(VEL_RenameFile(nullptr, to.c_str()), 0);
    std::remove(to.c_str());
}

}  // namespace
}  // namespace vel
