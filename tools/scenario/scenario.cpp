/*
 * Drives the engine through a fixed series of calls and feeds what comes back into digests, so
 * that two builds can be compared by their printed lines. main.cpp runs the entries of kSteps in
 * order, each with the resolved Api and a fresh Digest. The steps pass nothing to each other here:
 * the document, layers, undo history, mask and brush live in the engine, and each step builds on
 * what earlier ones left there. Moving or changing a step can therefore change the digests after
 * it. Inputs come from constants and integer arithmetic, and small helpers read layers, state and
 * views back.
 */
#include "scenario.h"

#include <iterator>
#include <vector>

#include "api.h"
#include "merge_mode_names.h"

namespace {

// Odd sizes, so that a stride or row-length slip shows.
constexpr int32_t kW = 61;
constexpr int32_t kH = 37;
constexpr int32_t kBrush = 16;
// 61 * 37 pixels of four 16-bit channels make 9028 values, a whole layer without row padding.
constexpr std::size_t kValues = static_cast<std::size_t>(kW) * kH * 4;

// A reproducible picture per slot: a small xorshift generator, with alpha
// stepping through fully clear, fully opaque and values between.
std::vector<uint16_t> picture(uint32_t seed) {
    std::vector<uint16_t> p(kValues);
    // The product wraps in 32 bits. The + 1 keeps seed 0 away from the all-zero state, which
    // xorshift never leaves.
    uint32_t s = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < kValues; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        p[i] = static_cast<uint16_t>(s >> 8);
        // i / 4 is the pixel and i % 4 == 3 its alpha. Pixels 0, 10, 20 become clear and 5, 15, 25
        // opaque; the others keep the generated alpha.
        if (i % 4 == 3 && (i / 4) % 5 == 0) p[i] = (i / 4) % 10 == 0 ? 0 : 0xFFFF;
    }
    return p;
}

void add_layer(const Api& api, Digest& d, int32_t slot) {
    // Starts as zeros, so a slot the engine does not fill still gives a repeatable digest.
    std::vector<uint16_t> p(kValues);
    api.VEL_GetLayerData(p.data(), slot);
    d.add_pixels(p.data(), p.size());
}

void add_state(const Api& api, Digest& d) {
    d.add(static_cast<uint32_t>(api.VEL_GetLayerCount()));
    d.add(static_cast<uint32_t>(api.VEL_GetLayerNum()));
    // The error text counts too, so a call that fails in one build only shows even when the
    // numbers agree.
    d.add_text(api.VEL_GetLastError());
}

void create_document(const Api& api, Digest& d) {
    api.VEL_SetLastError("");
    // The error text and the random seed are engine state, so both are set before anything can
    // depend on them.
    api.VEL_SetRandomSeed(20261222u);
    d.add(static_cast<uint32_t>(api.VEL_SetUndoLevels(40)));
    api.VEL_SetUndoMB(64);
    api.VEL_CreateImage(nullptr, kW, kH, kBrush, 0);
    add_state(api, d);
    d.add(static_cast<uint32_t>(api.VEL_GetCurrentUndoMemory()));
    d.add(static_cast<uint32_t>(api.VEL_GetTotalUndoMemory()));
}

void make_layers(const Api& api, Digest& d) {
    struct Layer {
        int32_t slot, visible, lock, opacity;
        const char* mode;
    };
    // Slot 4 is left out on purpose of the next steps: alpha_and_copies first copies into it while
    // it is empty. Slot 3 is the locked layer that gritty_rotated_stroke paints on, and slot 5 is
    // hidden.
    const Layer layers[] = {{1, 1, 0, 100, "Normal"},
                            {2, 1, 0, 75, "Multiply"},
                            {3, 1, 1, 50, "Screen"},
                            {5, 0, 0, 100, "Overlay"}};
    for (const Layer& l : layers) {
        d.add(static_cast<uint32_t>(api.VEL_CreateLayer(l.slot, kW, kH)));
        api.VEL_SetLayerOptions(l.slot, l.visible, l.lock, l.opacity, l.mode);
    }
    api.VEL_SetLayer(2);
    add_state(api, d);
    add_layer(api, d, 1);  // the fresh background
}

void load_pixels(const Api& api, Digest& d) {
    for (int32_t slot : {1, 2, 3, 5}) {
        // Seeding with the slot number gives each layer its own picture, so a mix-up of slots
        // changes the digest.
        const std::vector<uint16_t> p = picture(static_cast<uint32_t>(slot));
        api.VEL_SetLayerData(p.data(), slot);
        add_layer(api, d, slot);
    }
}

void alpha_and_copies(const Api& api, Digest& d) {
    api.VEL_CopyLayerData(3, 4);  // into an empty slot: nothing to copy into
    api.VEL_CreateLayer(4, kW, kH);
    api.VEL_CopyLayerData(3, 4);
    api.VEL_InvertAlpha(4);
    add_layer(api, d, 4);
    // The two bytes of 0x1234 differ, so an alpha cut to 8 bits or with its bytes swapped would
    // show.
    api.VEL_SetLayerAlpha(4, 0x1234);
    add_layer(api, d, 4);
    // The temporary vector lives until the end of this statement, so its pointer is good for this
    // call only.
    api.VEL_SetLayerData(picture(4).data(), 4);
    api.VEL_NormalizeLayerAlpha(4);
    add_layer(api, d, 4);
    // Slot 5 is read after the swap and the deletion of slot 4, which shows whether the pixels
    // moved across first.
    api.VEL_SwapLayers(4, 5);
    api.VEL_DeleteLayer(4);
    add_state(api, d);
    add_layer(api, d, 5);
}

// Every merge mode once, layer 3 over the pixels of layer 2 in a host buffer.
void every_merge_mode(const Api& api, Digest& d) {
    std::vector<uint16_t> base(kValues);
    api.VEL_GetLayerData(base.data(), 2);
    std::vector<const char*> modes(std::begin(kMergeModeNames), std::end(kMergeModeNames));
    // An unknown name covers the engine's fallback as well.
    modes.push_back("no such mode");
    for (const char* mode : modes) {
        api.VEL_SetLayerOptions(3, 1, 0, 70, mode);
        // A fresh copy for each mode keeps one result from becoming the base of the next.
        std::vector<uint16_t> out = base;
        api.VEL_MergeLayerInto(3, out.data());
        d.add_text(mode);
        d.add_pixels(out.data(), out.size());
    }
    // Restores the options make_layers gave layer 3; the loop left it unlocked, at opacity 70 and
    // with the unknown mode, and later steps use this layer.
    api.VEL_SetLayerOptions(3, 1, 1, 50, "Screen");
}

void flatten(const Api& api, Digest& d) {
    std::vector<uint16_t> all(kValues);
    api.VEL_Merge(all.data());
    d.add_pixels(all.data(), all.size());
    std::vector<uint16_t> part(static_cast<std::size_t>(13) * 9 * 4);
    api.VEL_MergeRect(part.data(), 7, 5, 13, 9);
    d.add_pixels(part.data(), part.size());
    // part is not cleared, so layer 2 is merged over the flattened pixels already in it.
    api.VEL_MergeLayerIntoRect(2, part.data(), 40, 20, 13, 9);
    d.add_pixels(part.data(), part.size());
    for (int32_t y = 0; y < kH; y += 6)
        for (int32_t x = 0; x < kW; x += 7) d.add(static_cast<uint32_t>(api.VEL_GetColorAtMerged(x, y)));
    // Comes last because it changes layer 2, which the calls above still read as it was.
    api.VEL_MergeLayer(3, 2);
    add_layer(api, d, 2);
}

// A dab path from integer arithmetic only, so that both hosts pass the same
// points.
void dabs(const Api& api, int32_t count, int32_t r, int32_t g, int32_t b) {
    // The first points are (4, 6), (7, 13), (9, 20) and (10, 27). With the largest count in use,
    // 24, x ends at 51 and y stays within 6 to 28, so dab centres fall inside the 61 x 37 canvas.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = 4 + i * 2 + (i * i) % 3;
        const int32_t y = 6 + (i * 7) % 23;
        // Widens 8-bit colour to the 16-bit range by shifting: 200 becomes 0xC800.
        api.VEL_DrawDabGrit(x, y, r << 8, g << 8, b << 8);
        api.VEL_DecDrawingLength();
    }
}

void add_view(const Api& api, Digest& d, int32_t scale_n, int32_t scale_d) {
    // A row pitch wider than the view, so that a pitch slip shows.
    const int32_t stride = kW * 2 * 3 + 5;
    // Sized for 2:1, with 371 bytes a row and 74 rows. The 0xA5 fill makes bytes the engine leaves
    // alone predictable, and since the whole buffer is digested, a write into the row padding
    // shows.
    std::vector<uint8_t> view(static_cast<std::size_t>(stride) * kH * 2, 0xA5);
    api.VEL_SetScale(scale_n, scale_d);
    api.VEL_Render(view.data(), stride, 0, 0, kW, kH);
    for (uint8_t v : view) d.add(v);
    // The scale stays set in the engine, so it is put back for whatever renders next.
    api.VEL_SetScale(1, 1);
}

// Filled by position from 13 bare numbers, so reordering fields silently changes every stroke.
struct Brush {
    int32_t size, opacity, density;
    float tip_gain;  // the one float argument of the tool
    int32_t grit_cell, cell_threshold, fill_threshold, softness, color_variation, grit_length;
    int32_t blend, primary, remix;
};

// Selects the layer and the brush, and starts a stroke in colour (r, g, b).
void start_stroke(const Api& api, int32_t slot, const Brush& b, int32_t r, int32_t g, int32_t bl,
                  int32_t merge_opacity, const char* mode) {
    api.VEL_SetLayer(slot);
    api.VEL_SetSize(b.size);
    api.VEL_SetAlpha(b.opacity);
    api.VEL_SetDensity(b.density);
    api.VEL_SetTool(b.tip_gain, b.grit_cell, b.cell_threshold, b.fill_threshold, b.softness,
                    b.color_variation, b.grit_length, b.blend, b.primary, b.remix, 0, 0, 0, "", "", 0);
    api.VEL_SetColor(r, g, bl);
    // Called last, so that the layer, brush and colour are in place when the stroke begins.
    api.VEL_CreatePaintLayer(merge_opacity, mode);
}

void commit_stroke(const Api& api, int32_t slot) {
    // Merge before saving the undo entry: undo_and_redo counts on each commit being one step it
    // can take back.
    api.VEL_MergePaintLayer(slot);
    api.VEL_SaveUndoBuffer(1, 0);
}

// A plain round brush whose tip gain is below one, committed with Multiply;
// the view is drawn with the stroke in progress.
void stroke(const Api& api, Digest& d) {
    // add_view does not set the view size, so the later render step relies on this one too.
    api.VEL_SetViewSize(kW * 2, kH * 2);
    start_stroke(api, 2, {9, 90, 256, 0.6f, 0, 0, 0, 96, 0, 0, 0, 0, 0}, 200, 60, 30, 80, "Multiply");
    dabs(api, 24, 200, 60, 30);
    add_view(api, d, 1, 1);
    commit_stroke(api, 2);
    add_layer(api, d, 2);
    d.add(static_cast<uint32_t>(api.VEL_GetUndoCount()));
}

// Grit, colour variation, smearing and a rotated tip (sine and cosine of
// the angle) into the alpha-locked layer.
void gritty_rotated_stroke(const Api& api, Digest& d) {
    api.VEL_SetRotateBrushMode(1, 30);
    start_stroke(api, 3, {12, 75, 150, 1.25f, 3, 170, 200, 32, 600, 12, 120, 40, 1}, 40, 200, 120, 90,
                 "Screen");
    dabs(api, 20, 40, 200, 120);
    commit_stroke(api, 3);
    // Rotation outlasts the stroke unless turned off, and would tilt the tips of later ones.
    api.VEL_SetRotateBrushMode(0, 0);
    add_layer(api, d, 3);
    add_state(api, d);
}

void undo_and_redo(const Api& api, Digest& d) {
    // Undo runs backwards through the commits: the stroke on layer 3 goes first, then the one on
    // layer 2, and each read follows that order.
    api.VEL_Undo();
    add_state(api, d);
    add_layer(api, d, 3);
    api.VEL_Undo();
    add_layer(api, d, 2);
    d.add(static_cast<uint32_t>(api.VEL_GetRedoCount()));
    api.VEL_Redo();
    api.VEL_Redo();
    add_layer(api, d, 2);
    add_layer(api, d, 3);
    d.add(static_cast<uint32_t>(api.VEL_GetRedoCount()));
}

// The view at 1:1, enlarged and reduced, then with the mask made from the
// current layer's alpha tinting what it closes.
void render(const Api& api, Digest& d) {
    api.VEL_SetLayer(2);
    add_view(api, d, 1, 1);
    add_view(api, d, 2, 1);
    add_view(api, d, 1, 3);
    api.VEL_CreateMaskFromAlpha();
    api.VEL_EnableMask(1);
    api.VEL_DisplayMask(1);
    add_view(api, d, 1, 1);
    // Only the tint goes off. The mask stays enabled for photo_pop, which disables it when done.
    api.VEL_DisplayMask(0);
}

// The host's ways of keeping a document: run-length lines of layers and of
// the mask, the run-length codecs on their own, a compressed layer block.
void run_lengths(const Api& api, Digest& d) {
    api.VEL_CreateLayer(6, kW, kH);
    std::vector<uint8_t> line(static_cast<std::size_t>(kW) * 5);
    for (int32_t row = 0; row < kH; ++row) {
        const int32_t n = api.VEL_GetRGBA32LayerLineRLE(line.data(), 2, row);
        d.add(static_cast<uint32_t>(n));
        // Only the n bytes just produced count; the rest of the buffer may hold an earlier row.
        for (int32_t i = 0; i < n; ++i) d.add(line[static_cast<std::size_t>(i)]);
        api.VEL_PutRGBA32LayerLineRLE(line.data(), 6, row);
    }
    add_layer(api, d, 6);

    std::vector<uint8_t> mask_line(static_cast<std::size_t>(kW) * 2);
    for (int32_t row = 0; row < kH; ++row) {
        const int32_t n = api.VEL_GetMaskLineRLE(mask_line.data(), row);
        d.add(static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i) d.add(mask_line[static_cast<std::size_t>(i)]);
        // Writing to the mirrored row while still reading makes the lower half a mirror of the
        // upper: row 0 lands on 36, row 17 on 19, row 18 on itself, and from row 19 on the loop
        // reads lines it wrote itself.
        api.VEL_PutMaskLineRLE(mask_line.data(), kH - 1 - row);
    }

    const std::vector<uint16_t> p = picture(9);
    std::vector<uint8_t> packed(kValues / 4 * 5);
    const int32_t n = api.VEL_RLECompressRGBA64ToRGBA32(p.data(), packed.data(), kW * kH);
    d.add(static_cast<uint32_t>(n));
    std::vector<uint16_t> back(kValues);
    // Unpacking is told the pixel count, 2257, and not the packed length n.
    api.VEL_RLEUncompressRGBA32ToRGBA64(packed.data(), back.data(), kW * kH);
    d.add_pixels(back.data(), back.size());
    std::vector<uint16_t> grey(static_cast<std::size_t>(kW) * kH);
    // Keeps the top four bits of each pixel's first channel, which leaves 16 levels.
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = p[i * 4] & 0xF000;  // long runs
    std::vector<uint8_t> grey_packed(grey.size() * 2);
    d.add(static_cast<uint32_t>(api.VEL_RLECompressG16ToG8(grey.data(), grey_packed.data(), kW * kH)));
    std::vector<uint16_t> grey_back(grey.size());
    api.VEL_RLEUncompressG8ToG16(grey_packed.data(), grey_back.data(), kW * kH);
    d.add_pixels(grey_back.data(), grey_back.size());

    std::vector<uint8_t> block(kValues * 2 + 1024);
    const int32_t length =
        api.VEL_GetRGBA32LayerCompressed(block.data(), 0, static_cast<int32_t>(block.size()), 3, 6);
    d.add(static_cast<uint32_t>(length));
    for (int32_t i = 0; i < length; ++i) d.add(block[static_cast<std::size_t>(i)]);
    api.VEL_LoadRGBA32LayerCompressed(block.data(), 0, length, 6);
    add_layer(api, d, 6);
    // Slot 6 was only scratch space for the round trips above.
    api.VEL_DeleteLayer(6);
}

// An effect whose saturation arrives as a double, through the 8-bit
// processing buffers, under the mask made above.
void photo_pop(const Api& api, Digest& d) {
    d.add(static_cast<uint32_t>(api.VEL_IPLInit(0)));
    api.VEL_SetLayer(2);
    api.VEL_IPLAllocSrcBuffer32();
    api.VEL_IPLAllocDstBuffer32();
    d.add(static_cast<uint32_t>(api.VEL_IPLPhotoPop(40, 75.0, 1)));
    add_layer(api, d, 2);
    // 20.5 has a fraction, so a double cut to an integer on the way would show. Both calls share
    // one pair of buffers.
    d.add(static_cast<uint32_t>(api.VEL_IPLPhotoPop(10, 20.5, 0)));
    add_layer(api, d, 2);
    api.VEL_IPLFreeDstBuffer32();
    api.VEL_IPLFreeSrcBuffer32();
    // Turned off here so that named_effects runs without the mask.
    api.VEL_EnableMask(0);
    d.add(static_cast<uint32_t>(api.VEL_IPLExit()));
    add_state(api, d);
}

// Named effects on the current layer through the processing buffers.
void named_effects(const Api& api, Digest& d) {
    const char* const names[] = {"Anti Alias",     "Adaptive Blur", "Detail Blur",     "Value Blur",
                                 "Hyper Contrast", "Adjust Lab",    "Basic Threshold", "Line Art Cleaner",
                                 "Bas Relief",     "Vignette",      "no such effect"};
    api.VEL_IPLInit(0);
    api.VEL_SetLayer(3);
    // Layer 3 is not reloaded between names, so an effect that alters it also alters the input of
    // the ones after it.
    for (const char* name : names) {
        api.VEL_IPLAllocSrcBuffer32();
        api.VEL_IPLAllocDstBuffer32();
        const int32_t result = api.VEL_IPLImageProcess(0, name, 7, 600, 350, 800, 120, 500, 900, 1, 2, 1, 0,
                                                       1, 0, 0, 0, 30, 140, 220, "");
        d.add_text(name);
        d.add(static_cast<uint32_t>(result));
        add_layer(api, d, 3);
        api.VEL_IPLFreeDstBuffer32();
        api.VEL_IPLFreeSrcBuffer32();
    }
    api.VEL_IPLExit();
    add_state(api, d);
}

void undo_levels(const Api& api, Digest& d) {
    api.VEL_SaveUndoBackBuffer(2);
    d.add(static_cast<uint32_t>(api.VEL_GetUndoCount()));
    d.add(static_cast<uint32_t>(api.VEL_CanUndo()));
    d.add(static_cast<uint32_t>(api.VEL_SetUndoLevels(600)));
    // Cleared after the counts are read, so strokes_and_undo starts from an empty history.
    api.VEL_ClearUndo();
    d.add(static_cast<uint32_t>(api.VEL_GetCurrentUndoMemory()));
}

// A stroke with pick-up and remix committed in Multiply, undone and redone,
// then the blend buffer filter and the alpha utilities.
void strokes_and_undo(const Api& api, Digest& d) {
    start_stroke(api, 2, {12, 100, 256, 1.0f, 0, 0, 0, 96, 0, 0, 150, 40, 1}, 200, 60, 30, 60, "Multiply");
    api.VEL_CopyBlendBufferSurface(10, 12, 64, 0);
    // Eight dabs from (10, 12) to (45, 26), in the stroke colour 200, 60, 30 shifted to 16 bits.
    for (int32_t i = 0; i < 8; ++i) api.VEL_DrawDabGrit(10 + 5 * i, 12 + 2 * i, 0xC800, 0x3C00, 0x1E00);
    commit_stroke(api, 2);
    add_layer(api, d, 2);
    api.VEL_Undo();
    add_layer(api, d, 2);
    api.VEL_Redo();
    add_layer(api, d, 2);
    d.add(static_cast<uint32_t>(api.VEL_GetUndoCount()));
    d.add(static_cast<uint32_t>(api.VEL_GetRedoCount()));
    d.add(static_cast<uint32_t>(api.VEL_CanUndo()));
    api.VEL_FilterBlendBuffer(289, 0);
    // Blend and brush settings persist in the engine, so the pick-up values are replaced with
    // zeros.
    api.VEL_SetBlendStrength(0);
    api.VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);

    std::vector<uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
    // 37 is odd, so each run of 256 bytes holds every byte value once.
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37);
    api.VEL_AdjustRGBA32PreFilter(rgba.data(), kW, kH);
    api.VEL_AdjustRGBA32PostFilter(rgba.data(), kW, kH);
    for (uint8_t v : rgba) d.add(v);
    api.VEL_CreateBlobFromImage(5, 1);
    add_layer(api, d, 5);
}

void host_utilities(const Api& api, Digest& d) {
    uint8_t src[37];
    for (uint8_t i = 0; i < sizeof src; ++i) src[i] = static_cast<uint8_t>(i * 7);
    auto* block = static_cast<uint8_t*>(api.VEL_Alloc(sizeof src));
    api.VEL_Memcpy(block, src, sizeof src);
    // Digests the outcome of the comparison; the address itself could differ from run to run.
    for (std::size_t i = 0; i < sizeof src; ++i) d.add(block[i] == src[i] ? 1u : 0u);
    d.add(api.BankAdrs(block) == block ? 1u : 0u);
    api.VEL_Free(block);
    std::vector<char> long_text(600, 'x');
    // Leaves 599 characters before the terminator, to show how the engine keeps a long text.
    long_text.back() = '\0';
    api.VEL_SetLastError(long_text.data());
    d.add_text(api.VEL_GetLastError());
    api.VEL_SetLastError("");
}

void resize_and_delete(const Api& api, Digest& d) {
    // One side grows and the other shrinks, to 64 x 35, so a swap of the two shows.
    api.VEL_NewSize(nullptr, kW + 3, kH - 2, kBrush, 0);
    add_state(api, d);
    api.VEL_DeleteImage();
    // The repeat covers deleting when no image is left.
    api.VEL_DeleteImage();
    add_state(api, d);
}

}  // namespace

// The order is part of the test: the document must exist before the layers, the layers before the
// pixels, and both strokes before undo and redo. The names are printed too, so renaming one
// changes the output.
const Step kSteps[] = {
    {"create document", create_document},
    {"make layers", make_layers},
    {"load pixels", load_pixels},
    {"alpha and copies", alpha_and_copies},
    {"every merge mode", every_merge_mode},
    {"flatten", flatten},
    {"stroke", stroke},
    {"gritty rotated stroke", gritty_rotated_stroke},
    {"undo and redo", undo_and_redo},
    {"render", render},
    {"run lengths", run_lengths},
    {"photo pop", photo_pop},
    {"named effects", named_effects},
    {"adjustment and blur effects", adjustment_and_blur_effects},
    {"script effects", script_effects},
    {"lua filters", lua_filters},
    {"geometry, fills and text", geometry_fills_text},
    {"undo levels", undo_levels},
    {"strokes and undo", strokes_and_undo},
    {"host utilities", host_utilities},
    {"pdf documents", pdf_documents},
    {"resize and delete", resize_and_delete},
};
const std::size_t kStepCount = sizeof kSteps / sizeof kSteps[0];
