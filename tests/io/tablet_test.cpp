// Tablet input through a fake driver that delivers the packets a test gives
// it; the same logic runs over the system's driver.
#include <gtest/gtest.h>

#include <vector>

#include "core/engine.h"
#include "velcore.h"

namespace vel {
namespace {

// Tests set the public fields to choose the driver's answers and read the counters afterwards. The
// handle is the address of context_token, so it is non-null and owns nothing. get_packets and
// close_context ignore the handle they are given, so a zero result without an open context has to
// come from the engine.
class FakeTablet final : public platform::TabletDriver {
  public:
    platform::TabletAxis axis{0, 1023, 0, 0};
    bool has_tablet = true;
    bool opens = true;
    std::vector<platform::TabletPacket> queue;
    int32_t origin_x = 0, origin_y = 0;
    int suppressed = 0, restored = 0, closed = 0;
    int32_t last_discard = 0;
    void* opened_on = nullptr;
    int context_token = 0;

    // restore_error_dialogs counts only a call that brings this same 7 back, so `restored` proves
    // that the value made the round trip.
    uint32_t suppress_error_dialogs() override {
        ++suppressed;
        return 7;
    }
    void restore_error_dialogs(uint32_t previous) override {
        if (previous == 7) ++restored;
    }
    uint32_t pressure_axis(platform::TabletAxis& out) override {
        if (!has_tablet) return 0;
        out = axis;
        return 1;
    }
    void* open_context(void* window) override {
        opened_on = window;
        return opens ? &context_token : nullptr;
    }
    // Accepts one size only: an engine that asked for another would get 0 where the packet test
    // expects 1.
    uint32_t set_queue_size(void*, int32_t packets) override { return packets == 256 ? 1 : 0; }
    // Takes up to `count` packets from the front of the queue, fewer if it runs short, and returns
    // how many went. A null `out` drops them instead of copying, and last_discard then keeps the
    // count asked for, not the count removed.
    uint32_t get_packets(void*, int32_t count, platform::TabletPacket* out) override {
        const size_t n = std::min(queue.size(), static_cast<size_t>(count));
        if (!out) last_discard = count;
        for (size_t i = 0; i < n; ++i)
            if (out) out[i] = queue[i];
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<uint32_t>(n);
    }
    uint32_t close_context(void*) override { return static_cast<uint32_t>(++closed); }
    bool client_origin(void*, int32_t& x, int32_t& y) override {
        x = origin_x;
        y = origin_y;
        return true;
    }
};

class TabletTest : public ::testing::Test {
  protected:
    FakeTablet fake;
    int window = 0;
    void SetUp() override {
        // The reset comes first because the driver is installed inside the engine's state and
        // would be lost with it.
        engine() = Engine{};
        use_tablet_driver(engine().io.tablet, &fake);
    }
    // Runs before the fixture's members are destroyed, so the engine lets go of the fake while it
    // still exists.
    void TearDown() override { engine() = Engine{}; }
};

TEST_F(TabletTest, WithoutATabletEveryCallGivesTheNoTabletResult) {
    fake.has_tablet = false;
    EXPECT_EQ(VEL_InitTablet(&window), 0);
    EXPECT_EQ(fake.suppressed, 1);
    EXPECT_EQ(fake.restored, 1);
    // Null here shows that the failed axis query ended the initialisation before a context was
    // opened, though the dialog setting was still put back.
    EXPECT_EQ(fake.opened_on, nullptr);
    EXPECT_EQ(VEL_ReadTabletPressure(0), 100);
    EXPECT_EQ(VEL_ReadTabletPressure(0), 100);
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);
    EXPECT_EQ(VEL_SetTabletOrigin(), 0);
    EXPECT_EQ(VEL_CloseTablet(), 0);
    EXPECT_EQ(VEL_ResetTabletPressure(), 0);
    EXPECT_EQ(VEL_ReadRawTabletPressure(0), 0);
    for (auto* read : {VEL_IsPacketInvert, VEL_PacketStatus, VEL_ReadTabletX, VEL_ReadTabletY})
        EXPECT_EQ(read(0), 0);
    // No context: the stored pressure is returned unchanged, even after a reset.
    EXPECT_EQ(VEL_ReadTabletPressure(0), 10);
    EXPECT_EQ(VEL_ReadTabletPressure(0), 10);
}

// The build machines have no tablet driver (none on POSIX, no driver library
// under Wine): the system's driver answers promptly that there is no tablet.
TEST_F(TabletTest, TheSystemDriverFindsNoTabletHere) {
    use_tablet_driver(engine().io.tablet, nullptr);
    EXPECT_EQ(VEL_InitTablet(&window), 0);
    EXPECT_EQ(VEL_ReadTabletPressure(0), 100);
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);
    EXPECT_EQ(VEL_CloseTablet(), 0);
}

TEST_F(TabletTest, AContextThatDoesNotOpenReturnsTheAxisResultAndReadsAsNoTablet) {
    fake.opens = false;
    EXPECT_EQ(VEL_InitTablet(&window), 1);
    // The fake would hand this packet out even without a context, so the 0 below shows that the
    // engine did not ask.
    fake.queue = {{0, 1, 2, 1023}};
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);
    EXPECT_EQ(VEL_ReadTabletPressure(0), 100);
}

TEST_F(TabletTest, PacketsGivePressureInversionStatusAndPosition) {
    ASSERT_EQ(VEL_InitTablet(&window), 1);  // the queue-size result
    EXPECT_EQ(fake.opened_on, &window);
    fake.origin_x = 120;
    fake.origin_y = -40;
    EXPECT_NE(VEL_SetTabletOrigin(), 0);
    fake.queue = {{0x01, 500, 300, 1023}, {0x11, 10, 20, 5}, {0x00, 0, 0, 0}, {0x10, -5, 7, 512}};
    ASSERT_EQ(VEL_ReadTabletPackets(), 4);

    struct Row {
        int32_t index, pressure, raw, invert, status, x, y;
    };
    // Positions are the packet's less the client origin: 500 - 120 = 380 and 300 - (-40) = 340.
    // Pressure is a percentage of the axis, cut to a whole number: 512 * 100 / 1023 is 50.05,
    // giving 50. Bit 0x10 of the status marks inversion.
    const Row rows[] = {
        {0, 100, 100, 0, 0x01, 380, 340},
        {1, 1, 0, 1, 0x11, -110, 60},  // trunc(0.49) is 0, raised to 1; raw keeps 0
        {2, 1, 0, 0, 0x00, -120, 40},
        {3, 50, 50, 1, 0x10, -125, 47},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(VEL_ReadTabletPressure(r.index), r.pressure);
        EXPECT_EQ(VEL_ReadRawTabletPressure(r.index), r.raw);
        EXPECT_EQ(VEL_IsPacketInvert(r.index), r.invert);
        EXPECT_EQ(VEL_PacketStatus(r.index), r.status);
        EXPECT_EQ(VEL_ReadTabletX(r.index), r.x);
        EXPECT_EQ(VEL_ReadTabletY(r.index), r.y);
    }
}

TEST_F(TabletTest, IndicesPastTheCountReadZeroAndRampThePressure) {
    ASSERT_NE(VEL_InitTablet(&window), 0);
    fake.queue = {{0x10, 500, 300, 1023}, {0x10, 600, 300, 1023}};
    ASSERT_EQ(VEL_ReadTabletPackets(), 2);
    fake.queue = {{0, 1, 1, 512}};
    ASSERT_EQ(VEL_ReadTabletPackets(), 1);
    // The second packet of the earlier read is still in the buffer: only the
    // raw reading reaches it.
    EXPECT_EQ(VEL_ReadRawTabletPressure(1), 100);
    EXPECT_EQ(VEL_ReadRawTabletPressure(256), 0);
    EXPECT_EQ(VEL_ReadRawTabletPressure(-1), 0);
    // The buffer still holds an inverted packet with x 600 at index 1, so zeros here show that
    // these calls go by the latest count.
    for (int32_t index : {1, 256, -1}) {
        EXPECT_EQ(VEL_ReadTabletX(index), 0);
        EXPECT_EQ(VEL_IsPacketInvert(index), 0);
        EXPECT_EQ(VEL_PacketStatus(index), 0);
    }
    // This valid read has to come first: it stores the 50 that the ramp starts from.
    EXPECT_EQ(VEL_ReadTabletPressure(0), 50);
    // No such packet: the stored 50 comes back, then it climbs by 25.
    EXPECT_EQ(VEL_ReadTabletPressure(1), 50);
    EXPECT_EQ(VEL_ReadTabletPressure(1), 75);
    EXPECT_EQ(VEL_ReadTabletPressure(1), 100);
}

TEST_F(TabletTest, AfterAResetTheSyntheticPressureRamps) {
    ASSERT_NE(VEL_InitTablet(&window), 0);
    fake.queue.assign(5, {0, 0, 0, 700});
    EXPECT_EQ(VEL_ResetTabletPressure(), 5);  // the queue is flushed
    // The fake notes this only when no output buffer is given, so the packets were dropped, not
    // copied.
    EXPECT_EQ(fake.last_discard, 1000);
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);
    std::vector<int32_t> got;
    for (int i = 0; i < 7; ++i) got.push_back(VEL_ReadTabletPressure(0));
    // Starts at 10 and adds 25 a call; 85 + 25 = 110 is held at 100.
    EXPECT_EQ(got, (std::vector<int32_t>{10, 35, 60, 85, 100, 100, 100}));
}

TEST_F(TabletTest, ClosingEndsTheContext) {
    ASSERT_NE(VEL_InitTablet(&window), 0);
    EXPECT_EQ(VEL_CloseTablet(), 1);
    EXPECT_EQ(VEL_CloseTablet(), 0);
    fake.queue = {{0, 1, 1, 512}};
    EXPECT_EQ(VEL_ReadTabletPackets(), 0);
    EXPECT_EQ(VEL_SetTabletOrigin(), 0);
}

// The three axes have a width of 0, which cannot be divided by, a width of 2^32 - 1, which does
// not fit int32_t, and a negative width of -1023.
TEST_F(TabletTest, AFlatOrReversedAxisNeverOverflows) {
    for (platform::TabletAxis axis :
         {platform::TabletAxis{5, 5, 0, 0}, platform::TabletAxis{INT32_MIN, INT32_MAX, 0, 0},
          platform::TabletAxis{1023, 0, 0, 0}}) {
        engine() = Engine{};
        use_tablet_driver(engine().io.tablet, &fake);
        fake.axis = axis;
        ASSERT_NE(VEL_InitTablet(&window), 0);
        fake.queue = {{0, INT32_MIN, INT32_MAX, UINT32_MAX}};
        ASSERT_EQ(VEL_ReadTabletPackets(), 1);
        const int32_t p = VEL_ReadTabletPressure(0);
        EXPECT_GE(p, 1);
        // No value is expected of these two; they only have to return for extreme input.
        VEL_ReadRawTabletPressure(0);
        VEL_ReadTabletX(0);
    }
}

}  // namespace
}  // namespace vel
