/*
 * Drives the layer slots through the VEL_ calls, then reads the engine's own records to see what
 * those calls left behind. A slot must be created before the other calls have anything to act on,
 * and calls on empty or bad slots are expected to change nothing. Selection adds shared state: a
 * current slot, the saved back image and the texture map, which later calls update or leave stale.
 * The tests therefore depend on the exact order of their calls.
 */
#include <string>

#include "core/engine.h"
#include "layers/merge_modes.h"
#include "support/document.h"

namespace vel {
namespace {

using test::DocumentTest;
using LayerTableTest = DocumentTest;

TEST_F(LayerTableTest, CreateFillsBackgroundWhiteOthersTransparent) {
    ASSERT_EQ(VEL_CreateLayer(1, kW, kH), 1);
    ASSERT_EQ(VEL_CreateLayer(2, kW, kH), 1);
    for (uint16_t v : layer_pixels(1)) ASSERT_EQ(v, 0xFFFF);
    for (uint16_t v : layer_pixels(2)) ASSERT_EQ(v, 0);
    // A pixel is four 16-bit values, so the pitch counts values in a row, not bytes; in bytes it
    // would be 8 * kW.
    EXPECT_EQ(engine().layers.slots[2].pitch, 4 * kW);
}

TEST_F(LayerTableTest, CreateAgainKeepsPlaneButClearsIt) {
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayerAlpha(2, 0x1234);
    // The address is kept to prove that a second create of the same size clears the existing plane
    // instead of allocating a new one.
    const uint16_t* plane = engine().layers.slots[2].pixels.data();
    ASSERT_EQ(VEL_CreateLayer(2, kW, kH), 1);
    EXPECT_EQ(engine().layers.slots[2].pixels.data(), plane);
    for (uint16_t v : layer_pixels(2)) ASSERT_EQ(v, 0);
    ASSERT_EQ(VEL_CreateLayer(2, 8, 8), 1);  // another size replaces the plane
    EXPECT_EQ(engine().layers.slots[2].pixels.size(), 8u * 8 * 4);
}

TEST_F(LayerTableTest, BadSlotsAreRefused) {
    EXPECT_EQ(VEL_CreateLayer(64, kW, kH), 0);
    EXPECT_EQ(VEL_CreateLayer(-1, kW, kH), 0);
    EXPECT_EQ(VEL_CreateLayer(3, -5, kH), 0);
    VEL_DeleteLayer(64);
    VEL_DeleteLayer(-3);
    VEL_SetLayer(-1);
    VEL_SetLayer(99);
    VEL_SetLayerOptions(-2, 1, 1, 100, "Multiply");
    VEL_SwapLayers(-1, 70);
    VEL_InvertAlpha(-1);
    VEL_SetLayerAlpha(64, 5);
    VEL_NormalizeLayerAlpha(-9);
    VEL_CopyLayerData(-1, 2);
    VEL_GetLayerData(nullptr, 1);
    VEL_InvertAlpha_RGBA32(nullptr);
    // The void calls above pass if they return without touching anything. Bad arguments also leave
    // the error text empty, unlike a failed allocation, which sets it.
    EXPECT_EQ(VEL_GetLayerCount(), 0);
    EXPECT_STREQ(VEL_GetLastError(), "");
}

// A plane too large for the heap fails cleanly: the megabytes asked of the
// history are worked out without overflowing.
TEST_F(LayerTableTest, HugeSizesFailWithoutOverflow) {
    // The pixel count is close to 2^62, so at 8 bytes a pixel the plane needs about 2^65 bytes,
    // more than a 64-bit size can hold.
    EXPECT_EQ(VEL_CreateLayer(3, INT32_MAX, INT32_MAX), 0);
    EXPECT_FALSE(engine().layers.slots[3].pixels);
}

TEST_F(LayerTableTest, CountAndSelection) {
    VEL_CreateLayer(0, kW, kH);
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    EXPECT_EQ(VEL_GetLayerCount(), 3);
    VEL_SetLayer(2);
    EXPECT_EQ(VEL_GetLayerNum(), 2);
    VEL_SetLayer(5);  // empty: nothing changes
    EXPECT_EQ(VEL_GetLayerNum(), 2);
    EXPECT_EQ(engine().layers.current, &engine().layers.slots[2]);
    // Deleting the selected slot lowers the count but does not move the selection, so the layer
    // number can name an empty slot.
    VEL_DeleteLayer(2);
    EXPECT_EQ(VEL_GetLayerCount(), 2);
    EXPECT_EQ(VEL_GetLayerNum(), 2);
}

TEST_F(LayerTableTest, SelectSavesTheBackBuffer) {
    VEL_CreateLayer(1, kW, kH);
    VEL_SetLayer(1);
    const auto& back = engine().history.back_image;
    // Slot 1 is created white, so 0xFFFF here shows that selecting it copied its plane into the
    // back image.
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], 0xFFFF);
}

// One call of VEL_SetLayerOptions and the record it must leave. Opacity is percent * 256 / 100
// rounded down: 33 gives 84.48, stored as 84, and 1 gives 2.56, stored as 2.
struct OptionCase {
    int32_t percent;
    const char* name;
    uint16_t opacity;
    int32_t mode;
    const char* stored_name;
};

TEST_F(LayerTableTest, OptionsByNameAndPercent) {
    // Names of 50 and 53 characters are both too long: they are stored as an empty name with mode
    // 0, not cut down to something that might match. An unknown name of normal length, such as
    // "multiply", also gets mode 0 but is stored as given.
    const std::string fifty(50, 'a');
    const std::string long_multiply = "Multiply" + std::string(45, ' ');
    const OptionCase cases[] = {
        {100, "Multiply", 256, 1, "Multiply"},
        {33, "Screen", 84, 2, "Screen"},
        {50, "Luminance Alpha Invert", 128, 40, "Luminance Alpha Invert"},
        {1, "multiply", 2, 0, "multiply"},
        {0, "Layer Mask", 0, 38, "Layer Mask"},
        {100, nullptr, 256, 0, ""},
        {100, fifty.c_str(), 256, 0, ""},
        {100, long_multiply.c_str(), 256, 0, ""},
    };
    VEL_CreateLayer(2, kW, kH);
    for (const auto& c : cases) {
        // The cases share one slot, so the null name, coming after "Layer Mask", also proves that
        // an old name and mode are overwritten.
        VEL_SetLayerOptions(2, 0x101, 0x201, c.percent, c.name);
        const LayerSlot& s = engine().layers.slots[2];
        EXPECT_EQ(s.opacity, c.opacity) << c.percent;
        EXPECT_EQ(s.mode, c.mode) << (c.name ? c.name : "null");
        EXPECT_STREQ(s.modeName, c.stored_name);
        EXPECT_EQ(s.visible, 1);  // low byte
        EXPECT_EQ(s.alphaLock, 1);
    }
}

TEST_F(LayerTableTest, ModeNameTableIsCompleteAndExact) {
    int32_t previous = -1;
    for (const auto& entry : kMergeModeNames) {
        // Strictly rising codes rule out duplicates, and starting from -1 lets the first code be
        // 0.
        EXPECT_GT(entry.code, previous);
        EXPECT_NE(entry.code, 20);
        EXPECT_EQ(merge_mode_code(entry.name), entry.code);
        previous = entry.code;
    }
    EXPECT_EQ(previous, 40);
    EXPECT_EQ(merge_mode_code("Hard Light"), 9);
    // The lookup is case-sensitive, and a name without a match falls back to 0.
    EXPECT_EQ(merge_mode_code("Hard light"), 0);
    EXPECT_EQ(merge_mode_code("Alpha Outline Tint 2"), 24);
    EXPECT_EQ(merge_mode_code(""), 0);
}

// Creating or deleting a layer does not refresh top_index; setting options on some layer does.
// After slot 5 is deleted the index still names it, until the next options call finds slot 1.
TEST_F(LayerTableTest, TopLayerIndexFollowsOptionsOnly) {
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(5, kW, kH);
    EXPECT_EQ(engine().layers.top_index, 0);
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    EXPECT_EQ(engine().layers.top_index, 5);
    VEL_DeleteLayer(5);
    EXPECT_EQ(engine().layers.top_index, 5);
    VEL_SetLayerOptions(1, 1, 0, 100, "Normal");
    EXPECT_EQ(engine().layers.top_index, 1);
}

TEST_F(LayerTableTest, SwapMovesRecordsUnderTheCurrentSlot) {
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayerOptions(2, 1, 0, 50, "Darken");
    VEL_SetLayer(1);
    // The records trade places but the selection stays with the slot number. Slot 1 is still
    // current afterwards and now holds the Darken record (mode 3) with its plane.
    VEL_SwapLayers(1, 2);
    EXPECT_EQ(VEL_GetLayerNum(), 1);
    const LayerSlot* cur = engine().layers.current;
    EXPECT_EQ(cur->mode, 3);
    EXPECT_EQ(cur->pixels[3], 0);  // the transparent plane now sits in slot 1
    EXPECT_EQ(engine().layers.slots[2].pixels[3], 0xFFFF);
}

TEST_F(LayerTableTest, AlphaOperations) {
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayerAlpha(2, 0x18000);  // low 16 bits
    EXPECT_EQ(layer_pixels(2)[3], 0x8000);
    VEL_InvertAlpha(2);
    EXPECT_EQ(layer_pixels(2)[3], 0x7FFF);
    VEL_SetLayerOptions(2, 1, 0, 50, "Normal");
    // Normalizing bakes opacity into alpha: 50 percent is 128, and 0x7FFF * 128 >> 8 is 0x3FFF.
    // Opacity then returns to 256, which is why the second call changes nothing.
    VEL_NormalizeLayerAlpha(2);
    EXPECT_EQ(layer_pixels(2)[3], 0x3FFF);
    EXPECT_EQ(engine().layers.slots[2].opacity, 256);
    VEL_NormalizeLayerAlpha(2);
    EXPECT_EQ(layer_pixels(2)[3], 0x3FFF);
    EXPECT_EQ(layer_pixels(2)[0], 0);  // colour untouched

    std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4, 10);
    // The call gets no size, so the buffer has to cover the whole canvas. Alpha becomes 255 - 10 =
    // 245 up to the last pixel.
    VEL_InvertAlpha_RGBA32(rgba.data());
    EXPECT_EQ(rgba[3], 245);
    EXPECT_EQ(rgba[2], 10);
    EXPECT_EQ(rgba.back(), 245);
}

TEST_F(LayerTableTest, DataCopies) {
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    std::vector<uint16_t> host(static_cast<size_t>(kW) * kH * 4);
    // Neighbouring values differ, so a copy that is shifted or cut short would not compare equal.
    for (size_t i = 0; i < host.size(); ++i) host[i] = static_cast<uint16_t>(i * 7);
    VEL_SetLayerData(host.data(), 2);
    EXPECT_EQ(layer_pixels(2), host);
    VEL_CopyLayerData(2, 1);
    EXPECT_EQ(layer_pixels(1), host);
    VEL_SetLayerData(host.data(), 7);  // empty slot: nothing
    EXPECT_EQ(VEL_GetLayerCount(), 2);
}

TEST_F(LayerTableTest, SmallerPlaneFromEarlierDocumentIsNotOverrun) {
    VEL_CreateLayer(2, 4, 4);  // smaller than the canvas
    std::vector<uint16_t> host(static_cast<size_t>(kW) * kH * 4, 0x55);
    // The plane holds 4 * 4 * 4 = 64 values while the host buffer spans the canvas, so a
    // canvas-sized copy in either direction would run past the plane.
    VEL_SetLayerData(host.data(), 2);
    VEL_GetLayerData(host.data(), 2);
    EXPECT_EQ(host[0], 0x55);
}

TEST_F(LayerTableTest, AllocationFailureRetriesAfterReducingUndo) {
    inject_allocation_failure(0, 1);
    EXPECT_EQ(VEL_CreateLayer(2, kW, kH), 1);  // the retry succeeds: nothing to report
    EXPECT_STREQ(VEL_GetLastError(), "");
    // Two failures defeat both the first attempt and the retry, so the slot stays empty and the
    // error text is set.
    inject_allocation_failure(0, 2);
    EXPECT_EQ(VEL_CreateLayer(3, kW, kH), 0);
    EXPECT_FALSE(engine().layers.slots[3].pixels);
    EXPECT_STREQ(VEL_GetLastError(), "CreateLayer Excpt");
}

TEST_F(LayerTableTest, TextureFollowsTexturize3Layers) {
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayer(1);
    VEL_SetLayerOptions(2, 1, 0, 100, "Texturize3");
    ASSERT_TRUE(engine().paint.texture_map);
    EXPECT_EQ(engine().paint.texture_map[0], 4);  // transparent black
    VEL_SetLayer(2);                              // a Texturize3 layer becoming current drops the map
    EXPECT_FALSE(engine().paint.texture_map);
    VEL_SetLayer(1);  // leaving it builds the map again
    ASSERT_TRUE(engine().paint.texture_map);
    VEL_SetLayerOptions(1, 1, 0, 100, "Texturize3");  // current: no map
    // The one Texturize3 layer left is now the current one, and a current layer does not keep a
    // map alive.
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    EXPECT_FALSE(engine().paint.texture_map);
    // An explicit call builds the map from slot 1 even though that layer is current.
    VEL_CreateTexture(1);
    EXPECT_EQ(engine().paint.texture_map[0], 250);  // white
    VEL_DeleteTexture();
    EXPECT_FALSE(engine().paint.texture_map);
}

}  // namespace
}  // namespace vel
