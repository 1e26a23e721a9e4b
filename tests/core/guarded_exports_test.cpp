// Every guarded export meets a heap that refuses its first request, then its
// second, and so on (every request from that one on is refused too): each
// time it must record its message, return its failure value and, under the
// leak checker, give back whatever it took. After a refusal of the very first
// request the document must be as the export's rules leave it, which for most
// is exactly as it was. Exports that ask the heap for nothing are listed too,
// to show that they have nothing to report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine.h"
#include "platform/heap.h"
#include "velcore.h"

namespace vel {
namespace {

// Runs each row of a table against a heap that grants a growing number of requests, and compares
// the engine before and after. For each count, base_document rebuilds the same starting state, the
// row's prepare step adjusts it, and capture hashes the engine's buffers into named parts. The
// refusals are then switched on around the call alone. After a refusal the recorded message is
// checked; after a refusal of the first request, so are the result, the parts that had to stay the
// same and the row's own check. The count rises until the call gets through without a refusal.
constexpr int32_t kW = 40;
constexpr int32_t kH = 30;
constexpr int32_t kS = 16;

// ---- A fingerprint of the engine's state, part by part ---------------------

struct Part {
    // The name does two jobs: rows list it in `may_change`, and a failure prints it. Renaming a
    // part in capture without changing the rows makes their permission stop matching.
    std::string name;
    uint64_t hash;
};
using State = std::vector<Part>;

// Each byte is xored in before the multiplication, so the same bytes in another order give another
// hash. The arithmetic is unsigned and may wrap. With zero bytes `data` is not read and h comes
// back unchanged, which is what an empty buffer relies on.
uint64_t mix(uint64_t h, const void* data, std::size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (std::size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211u;
    return h;
}
template <class T>
uint64_t mix_value(uint64_t h, const T& v) {
    // Hashes the bytes of the object itself, so T must have no padding: padding bytes may differ
    // between equal values and would report a change that is none. The calls here pass plain
    // numbers and earlier hashes.
    return mix(h, &v, sizeof v);
}
template <class T>
uint64_t buffer_hash(const HeapBuffer<T>& b) {
    // The element count goes in first, so an empty buffer still has a definite hash, and a buffer
    // that was released differs from one that is there but filled with zeros.
    return mix(mix_value(14695981039346656037u, b.size()), b.data(), b.bytes());
}
uint64_t raster_hash(const imaging::Raster& r) {
    uint64_t h = mix_value(mix_value(14695981039346656037u, r.width), r.height);
    // A raster without pixels is identified by its width and height alone, so the null pointer is
    // never read.
    return r.pixels ? mix(h, r.pixels, r.bytes()) : h;
}

// Covers the document size, the pixel and mask buffers and the undo bookkeeping. Options such as a
// layer's mode are not hashed, so a row that promises something about them must look in its own
// check. The order of the parts is fixed, because expect_same_except pairs two captures by index.
State capture() {
    const Engine& e = engine();
    State s;
    s.push_back({"document size", mix_value(mix_value(mix_value(0, e.doc.W), e.doc.H), e.doc.S)});
    // Every slot is a part of its own, used or not, so a call that writes to the wrong layer is
    // reported with that layer's number.
    for (int32_t i = 0; i < 64; ++i)
        s.push_back({"layer " + std::to_string(i), buffer_hash(e.layers.slots[i].pixels)});
    s.push_back({"paint layer", buffer_hash(e.paint.paint_layer.pixels)});
    s.push_back({"mask", buffer_hash(e.mask.values)});
    s.push_back({"texture map", buffer_hash(e.paint.texture_map)});
    s.push_back({"brush tip", buffer_hash(e.paint.brush_tip)});
    s.push_back(
        {"back buffer", mix_value(buffer_hash(e.history.back_image), buffer_hash(e.history.back_mask))});
    // Position, memory count and the images and masks of all records are folded into one hash, so
    // losing a step, moving the position or altering a stored image all show up as "undo steps".
    uint64_t steps = mix_value(mix_value(0, e.history.position), e.history.memory_kb);
    for (const UndoRecord& r : e.history.records)
        steps = mix_value(mix_value(steps, buffer_hash(r.image)), buffer_hash(r.mask));
    s.push_back({"undo steps", steps});
    // The four buffers share one part: a row that allows a change in one of them allows it in all
    // four.
    s.push_back({"processing buffers", mix_value(mix_value(mix_value(buffer_hash(e.ipl.IPLSrcBuffer32),
                                                                     buffer_hash(e.ipl.IPLDstBuffer32)),
                                                           buffer_hash(e.ipl.IPLSrcBuffer24)),
                                                 buffer_hash(e.ipl.IPLDstBuffer24))});
    const ImageBrush& b = e.paint.image_brush;
    s.push_back({"image brush", mix_value(mix_value(mix_value(buffer_hash(b.source), buffer_hash(b.sized)),
                                                    buffer_hash(b.strip)),
                                          raster_hash(b.rotation_result))});
    // The width and height kept beside the raster are hashed as well, so a size that was updated
    // without its picture counts as a change.
    const ImportBuffer& n = e.io.new_rgba;
    s.push_back({"import buffer", mix_value(mix_value(raster_hash(n.image), n.width), n.height)});
    return s;
}

// The parts listed in `may_change` (comma-separated names or name prefixes)
// may differ; every other part must be as it was.
void expect_same_except(const State& before, const State& now, const char* may_change) {
    // The commas at both ends let every name be looked up as ",name,", which matches whole names
    // only: a row that allows "layer 2" does not allow "layer 20". The lists must therefore have
    // no space after a comma. An empty list becomes ",," and allows nothing.
    const std::string allowed = std::string(",") + may_change + ",";
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& name = before[i].name;
        // Besides exact names there is one group word: "layers" frees all 64 "layer N" parts at
        // once.
        const bool free_to_change =
            allowed.find("," + name + ",") != std::string::npos ||
            (name.rfind("layer ", 0) == 0 && allowed.find(",layers,") != std::string::npos);
        if (!free_to_change) {
            // An EXPECT and not an ASSERT, so a single run lists all the parts that changed.
            EXPECT_EQ(before[i].hash, now[i].hash) << name << " changed";
        }
    }
}

// ---- Files and host buffers the calls use ---------------------------------

std::string temp(const char* name) {
    return ::testing::TempDir() + "guarded_" + name;
}
// At namespace scope, so the lambdas in the table can use it without a capture; they call c_str()
// when they run, not when the table is built.
const std::string kPicture = std::string(VEL_TEST_DATA_DIR) + "/samples/png-interlaced.png";

// One block of 40 * 30 * 4 * 2 = 9600 bytes, twice what a four-byte-per-pixel page needs. It
// serves both as input and as output and is shared by all the rows, so after the first call that
// writes to it the 0x5A filling can no longer be counted on. Its contents are not part of the
// fingerprint.
std::vector<uint8_t>& host_block() {
    static std::vector<uint8_t> block(static_cast<size_t>(kW) * kH * 4 * 2, 0x5A);
    return block;
}

// The file is written on the first call only; later calls return the same path. That first call
// happens inside the row's own call, while refusals are switched on.
const std::string& pattern_file() {
    static const std::string path = [] {
        const std::string p = temp("stripes.vpat");
        if (FILE* f = std::fopen(p.c_str(), "w")) {
            std::fputs("velpattern 1\nsize 8 8\nfill 255 255 255 255\nrect 0 0 4 8 0 0 0 255\n", f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

// The document every call starts from: two layers with a picture on the
// current one, one undo step, an image brush and a picture in the import
// buffer.
void base_document() {
    // Runs again before every attempt, because the attempt before it may have left the document
    // half changed. The undo limits are set each time so that no row inherits others.
    VEL_DeleteImage();
    VEL_SetUndoLevels(8);
    VEL_SetUndoMB(64);
    VEL_CreateImage(nullptr, kW, kH, kS, 0);
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    VEL_SetLayerOptions(2, 1, 0, 100, "Normal");
    // The pixels are written straight into the slot, past the drawing exports, so the picture does
    // not depend on any brush setting left by an earlier row.
    LayerSlot& s = engine().layers.slots[2];
    // A repeatable pattern in which neighbouring values differ widely, so moved or partly written
    // pixels change the hash. The multiplication comes before the shift, and the cast keeps 16
    // bits: index 0 gives 0 and index 1 gives 28403. Those bits lie in the low half of the
    // product, so a 32-bit size_t gives the same picture.
    for (std::size_t i = 0; i < s.pixels.size(); ++i)
        s.pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    VEL_SetLayer(2);
    // Comes after the pixels are in place, because this is the step that the rows touching the
    // undo list start with.
    VEL_SaveUndoBuffer(1, 1);
    VEL_SetSize(9);
    std::vector<uint8_t> brush(8 * 8 * 4);
    // 37 is odd, so the 256 bytes take every value from 0 to 255 once; byte 7, for example, is 259
    // - 256 = 3.
    for (std::size_t i = 0; i < brush.size(); ++i) brush[i] = static_cast<uint8_t>(i * 37);
    VEL_LoadImageBrushFromRGBA32(brush.data(), 8, 8);
    VEL_ReadFromFile(kPicture.c_str());
}

// The prepare steps run after base_document and before the fingerprint and the refusals. What they
// allocate is granted, and it counts as part of the state that must survive.
void with_buffers() {
    VEL_IPLAllocSrcBuffer32();
    VEL_IPLAllocDstBuffer32();
}
void with_rgb24_buffers() {
    VEL_IPLAllocSrcBuffer24();
    VEL_IPLAllocDstBuffer24();
}
// The dab gives the blur some paint to work on.
void with_paint_layer() {
    VEL_CreatePaintLayer(100, "Normal");
    VEL_DrawDabGrit(10, 10, 255, 0, 0);
}
// base_document has just loaded a brush, so it is replaced by an empty one here; the row then
// requires the call to ask the heap from that state.
void without_image_brush() {
    engine().paint.image_brush = ImageBrush{};
}
void with_clipboard_picture() {
    VEL_ToClipboardRect(0, 0, 20, 20);
}
// Fills the host block with layer 2 in compressed form and adds layer 3 as the target for loading
// it. The target is a separate layer, so a refused load can be checked against a plane that no
// other step has filled.
void with_compressed_layer() {
    VEL_CreateLayer(3, kW, kH);
    // Gives the block new values at its old size, so bytes left by earlier rows do not end up
    // behind the compressed data, whose call is given the whole block.
    host_block().assign(host_block().size(), 0);
    VEL_GetRGBA32LayerCompressed(host_block().data(), 0, static_cast<int32_t>(host_block().size()), 2, 6);
}

// ---- The table --------------------------------------------------------------

constexpr int32_t kAnyResult = INT32_MIN;  // a result that carries no meaning once the call has run

// Heap demands at least one refusal and Nothing demands none, so a row fails if its export starts
// or stops asking the heap. Device demands neither, because without a device the call may end
// before its first request.
enum class Asks { Heap, Nothing, Device };  // Device: only where a device is there

// For a row marked Nothing, the failure result, `may_change` and the check are never consulted,
// because they are used only after a refusal and its first attempt already runs through.
struct Row {
    const char* name;
    const char* message;  // what a refusal records
    const char* inner;    // a nested step's own message that a refusal inside it records instead, or null
    Asks asks;
    // May be null when the base document is enough. Its effects belong to the "before" state and
    // need no entry in `may_change`.
    void (*prepare)();
    int32_t (*call)();
    int32_t failure;         // the result after a refusal, or kAnyResult
    const char* may_change;  // parts the rules let change when the first request is refused
    void (*check)();         // what else holds then, or null
};

// Gives void exports the same signature as the others. Their result is always 0, so a `failure` of
// 0 in such a row holds by itself and says nothing about the export.
int32_t none(void (*f)()) {
    f();
    return 0;
}
// Two lambdas without captures, one inside the other, each turned into a function pointer. The
// expression can therefore use only literals, functions and objects at namespace scope.
#define CALL(expr) [] { return none([] { expr; }); }
#define VALUE(expr) []() -> int32_t { return expr; }

// clang-format off
const Row kRows[] = {
    {"BlurPaintLayerAlpha", "BlurPaintLayerAlpha Excpt", nullptr, Asks::Heap, with_paint_layer,
     CALL(VEL_BlurPaintLayerAlpha()), 0, "", nullptr},
    {"ClearUndo", "ClearUndo Excpt", nullptr, Asks::Nothing, nullptr, CALL(VEL_ClearUndo()), 0, "", nullptr},
    {"ColorImageBrush", "ColorImageBrush Excpt", nullptr, Asks::Heap, without_image_brush,
     CALL(VEL_ColorImageBrush(9, 8, 7)), 0, "", nullptr},
    {"CopyToImageBrush", "CopyToImageBrush Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_CopyToImageBrush()), 0, "",
     nullptr},
    // What came before the refusal stays (the old planes are gone, the size
    // is stored); nothing after it is made.
    {"CreateImage", "CreateImage Excpt", nullptr, Asks::Heap, [] { VEL_DeleteImage(); },
     CALL(VEL_CreateImage(nullptr, kW + 8, kH, kS, 0)), 0, "document size,layers,mask,brush tip,back buffer",
     [] {
         // The new width is 48 where the base document had 40, so this proves that the size was
         // stored before the first request was made.
         EXPECT_EQ(engine().doc.W, kW + 8);
         EXPECT_EQ(VEL_GetLayerCount(), 0);
         EXPECT_FALSE(engine().paint.dab_buffers[0]);
         EXPECT_FALSE(engine().mask.values);
     }},
    {"CreateLayer", "CreateLayer Excpt", nullptr, Asks::Heap, nullptr, VALUE(VEL_CreateLayer(3, kW, kH)), 0, "",
     [] { EXPECT_FALSE(engine().layers.slots[3].pixels); }},
    // Not guarded by its own rules, but a paint layer that cannot be had
    // sends the stroke straight into the layer: the host is told, and the
    // options are set all the same.
    {"CreatePaintLayer", "CreatePaintLayer Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_CreatePaintLayer(50, "Multiply")), 0, "",
     [] {
         EXPECT_FALSE(engine().paint.paint_layer.pixels);
         // The mode is not in the fingerprint, so it is checked here: "Multiply" is stored as 1
         // although the plane was refused.
         EXPECT_EQ(engine().paint.paint_layer.mode, 1);
     }},
    {"CreateTexture", "CreateTexture Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_CreateTexture(2)), 0, "",
     [] { EXPECT_FALSE(engine().paint.texture_map); }},
    {"DeleteImage", "DeleteImage Excpt", nullptr, Asks::Nothing, nullptr, CALL(VEL_DeleteImage()), 0, "", nullptr},
    {"DeleteLayer", "DeleteLayer Excpt", nullptr, Asks::Nothing, nullptr, CALL(VEL_DeleteLayer(2)), 0, "", nullptr},
    {"DeleteNewRGBA", "DeleteNewRGBA Excpt", nullptr, Asks::Nothing, nullptr, CALL(VEL_DeleteNewRGBA()), 0, "",
     nullptr},
    {"FillImageBrush", "FillImageBrush Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_FillImageBrush(9, 8, 7)), 0,
     "", nullptr},
    {"IPLAllocDstBuffer24", "IPLAllocDstBuffer24 Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_IPLAllocDstBuffer24()), 0, "", nullptr},
    {"IPLAllocDstBuffer32", "IPLAllocDstBuffer32 Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_IPLAllocDstBuffer32()), 0, "", nullptr},
    {"IPLAllocSrcBuffer24", "IPLAllocSrcBuffer24 Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_IPLAllocSrcBuffer24()), 0, "", nullptr},
    {"IPLAllocSrcBuffer32", "IPLAllocSrcBuffer32 Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_IPLAllocSrcBuffer32()), 0, "", nullptr},
    {"IPLCrop", "IPLCrop Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_IPLCrop(2, 2, 30, 20)), 0, "", nullptr},
    {"IPLEllipse", "IPLEllipse Excpt", "IPLAllocDstBuffer32 Excpt", Asks::Heap, nullptr,
     CALL(VEL_IPLEllipse(200, 100, 50, 3, 3, 30, 20, 100)), 0, "", nullptr},
    {"IPLFlipHorizontal", "IPLFlipHorizontal Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_IPLFlipHorizontal()), 0,
     "", nullptr},
    {"IPLFloodFill", "IPLFloodFill Excpt", "IPLAllocSrcBuffer32 Excpt", Asks::Heap, nullptr,
     CALL(VEL_IPLFloodFill(0, 255, 0, 3, 3, 500, "Paint Connected")), 0, "", nullptr},
    {"IPLFreeDstBuffer24", "IPLFreeDstBuffer24 Excpt", nullptr, Asks::Nothing, with_rgb24_buffers,
     CALL(VEL_IPLFreeDstBuffer24()), 0, "", nullptr},
    {"IPLFreeDstBuffer32", "IPLFreeDstBuffer32 Excpt", nullptr, Asks::Nothing, with_buffers,
     CALL(VEL_IPLFreeDstBuffer32()), 0, "", nullptr},
    {"IPLFreeSrcBuffer24", "IPLFreeSrcBuffer24 Excpt", nullptr, Asks::Nothing, with_rgb24_buffers,
     CALL(VEL_IPLFreeSrcBuffer24()), 0, "", nullptr},
    {"IPLFreeSrcBuffer32", "IPLFreeSrcBuffer32 Excpt", nullptr, Asks::Nothing, with_buffers,
     CALL(VEL_IPLFreeSrcBuffer32()), 0, "", nullptr},
    {"IPLGradient", "IPLGradient Excpt", "IPLAllocDstBuffer32 Excpt", Asks::Heap, nullptr,
     CALL(VEL_IPLGradient(0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 2, 0, 0, 30, 0, "Linear")), 0, "", nullptr},
    {"IPLMaskEllipse", "IPLMaskEllipse Excpt", nullptr, Asks::Heap, with_buffers,
     CALL(VEL_IPLMaskEllipse(3, 3, 30, 20, 100)), 0, "", nullptr},
    {"IPLMaskRectangle", "IPLMaskRectangle Excpt", nullptr, Asks::Heap, with_buffers,
     CALL(VEL_IPLMaskRectangle(3, 3, 30, 20, 100)), 0, "", nullptr},
    {"IPLMaskWand", "IPLMaskWand Excpt", "IPLAllocSrcBuffer32 Excpt", Asks::Heap, nullptr,
     CALL(VEL_IPLMaskWand(5, 5, 500, 100, "Connected")), 0, "", nullptr},
    {"IPLPan", "IPLPan Excpt", nullptr, Asks::Heap, with_buffers, CALL(VEL_IPLPan(3, 2, 1, 10, 20, 30, 40, 0)), 0,
     "", nullptr},
    {"IPLRectangle", "IPLRectangle Excpt", "IPLAllocDstBuffer32 Excpt", Asks::Heap, nullptr,
     CALL(VEL_IPLRectangle(200, 100, 50, 3, 3, 30, 20, 100)), 0, "", nullptr},
    {"IPLResize", "IPLResize Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_IPLResize(20, 15, "Bilinear")), 0, "",
     nullptr},
    {"IPLResizePage", "IPLResizePage Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_IPLResizePage(50, 36, "MC")), 0,
     "", nullptr},
    {"IPLRotateLeft", "IPLRotateLeft Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_IPLRotateLeft()), 0, "", nullptr},
    {"IPLRotateRight", "IPLRotateRight Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_IPLRotateRight()), 0, "",
     nullptr},
    {"LoadImageBrush", "LoadImageBrush Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_LoadImageBrush(kPicture.c_str())), 0, "", nullptr},
    {"LoadImageBrushArray", "LoadImageBrushArray Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_LoadImageBrushArray(kPicture.c_str())), 0, "", nullptr},
    {"LoadImageBrushFromRGBA32", "LoadImageBrushFromRGBA32 Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_LoadImageBrushFromRGBA32(host_block().data(), 6, 5)), 0, "", nullptr},
    {"LoadRGBA32LayerCompressed", "LoadRGBA32LayerCompressed Excpt", nullptr, Asks::Heap, with_compressed_layer,
     CALL(VEL_LoadRGBA32LayerCompressed(host_block().data(), 0, static_cast<int32_t>(host_block().size()), 3)), 0,
     "", nullptr},
    {"MakeWebPic", "MakeWebPic Excpt", nullptr, Asks::Heap, nullptr,
     VALUE(VEL_MakeWebPic(kPicture.c_str(), temp("web.jpg").c_str(), 20, 20)), 0, "", nullptr},
    // The old buffers are released before the new ones are asked for.
    {"NewSize", "NewSize Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_NewSize(nullptr, kW + 8, kH, kS, 0)), 0,
     "document size,mask,brush tip,back buffer,undo steps,paint layer,processing buffers",
     [] {
         // 48 instead of 40: the new size stands although its buffers could not be had.
         EXPECT_EQ(engine().doc.W, kW + 8);
         EXPECT_EQ(VEL_GetLayerCount(), 2);  // the layer table is not touched
         EXPECT_FALSE(engine().mask.values);
     }},
    // The import buffer keeps the picture it had.
    {"ReadFromFile", "ReadFromFile Excpt", nullptr, Asks::Heap, nullptr, VALUE(VEL_ReadFromFile(kPicture.c_str())),
     0, "", nullptr},
    {"RotateImageBrush", "RotateImageBrush Excpt", nullptr, Asks::Heap, [] { VEL_SizeImageBrush(); },
     CALL(VEL_RotateImageBrush(30)), 0, "", nullptr},
    {"SaveImageBrush", "SaveImageBrush Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_SaveImageBrush(temp("brush.png").c_str())), 0, "", nullptr},
    {"ScreenCapture", "ScreenCapture Excpt", "CreateNewRGBA Excpt", Asks::Device, nullptr, VALUE(VEL_ScreenCapture()),
     0, "import buffer", nullptr},
    {"ScreenCaptureInto", "ScreenCaptureInto Excpt", nullptr, Asks::Device, with_buffers,
     VALUE(VEL_ScreenCaptureInto()), 0, "", nullptr},
    // A tip that cannot be loaded gives the disc tip.
    {"SetBrushShape", "SetBrushShape Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_SetBrushShape(kPicture.c_str(), 30)), 0, "brush tip", nullptr},
    {"SetTool", "SetTool Excpt", "SetBrushShape Excpt", Asks::Heap, nullptr,
     CALL(VEL_SetTool(1.0f, 0, 1, 2, 0, 0, 9, 0, 0, 0, 0, 0, 0, kPicture.c_str(), kPicture.c_str(), 30)), 0,
     "brush tip", nullptr},
    {"SizeImageBrush", "SizeImageBrush Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_SizeImageBrush()), 0, "",
     nullptr},
    {"TwainAcquire", "TwainAcquire Excpt", "CreateNewRGBA Excpt", Asks::Device, nullptr, VALUE(VEL_TwainAcquire()), 0,
     "import buffer", nullptr},
    {"WriteToFileRGB24", "WriteToFileRGB24 Excpt", nullptr, Asks::Heap, nullptr,
     VALUE(VEL_WriteToFileRGB24(host_block().data(), kW, kH, temp("page.gif").c_str(), ".gif", 72)), 0, "",
     nullptr},
    {"BlurMoreBufferRGB24", "BlurMoreBuffer Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_BlurMoreBufferRGB24(host_block().data(), kW, kH, 3, 50)), 0, "", nullptr},
    {"FromClipboard", "FromClipBoard Excpt", "CreateNewRGBA Excpt", Asks::Heap, with_clipboard_picture,
     VALUE(VEL_FromClipboard()), 0, "import buffer", nullptr},
    {"FromClipboardInto", "FromClipBoardInto Excpt", "CreateNewRGBA Excpt", Asks::Heap, with_clipboard_picture,
     VALUE(VEL_FromClipboardInto(5, 5, 0)), 0, "import buffer", nullptr},
    {"FromClipboardIntoEX", "FromClipBoardIntoEX Excpt", "CreateNewRGBA Excpt", Asks::Heap, with_clipboard_picture,
     VALUE(VEL_FromClipboardIntoEX(5, 5, 1.5f, 30, 0, 1)), 0, "import buffer", nullptr},
    {"FromClipboardIntoEX2", "FromClipBoardIntoEX Excpt", "CreateNewRGBA Excpt", Asks::Heap, with_clipboard_picture,
     VALUE(VEL_FromClipboardIntoEX2(5, 5, 30, 30, 0, 1)), 0, "import buffer", nullptr},
    {"GetColorAtMerged", "VEL_GetColorAtMerged Excpt", nullptr, Asks::Heap, nullptr, VALUE(VEL_GetColorAtMerged(3, 3)),
     0, "", nullptr},
    {"GetRGBA32LayerCompressed", "GetRGBA32Layer Excpt", nullptr, Asks::Heap, nullptr,
     VALUE(VEL_GetRGBA32LayerCompressed(host_block().data(), 0, static_cast<int32_t>(host_block().size()), 2, 6)), 0,
     "", nullptr},
    {"GetResizedNewRGBA24", "GetResizedNewRGB24 Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_GetResizedNewRGBA24(host_block().data(), 20, 15)), 0, "", nullptr},
    {"IPLDisplacementBummp", "IPLDisplacementBump Excpt", nullptr, Asks::Heap, with_buffers,
     CALL(VEL_IPLDisplacementBummp(pattern_file().c_str(), 80.0, 0)), 0, "", nullptr},
    {"IPLFlipVertical", "IPLVlipVertical Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_IPLFlipVertical()), 0, "",
     nullptr},
    {"IPLImageProcess", "IPLImageProc Excpt", nullptr, Asks::Heap, with_buffers,
     VALUE(VEL_IPLImageProcess(0, "Gaussian Blur", 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "")),
     kAnyResult, "processing buffers", nullptr},
    {"LoadRGBA32Layer_BAD", "LoadRGBA32Layer Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_LoadRGBA32Layer_BAD(host_block().data(), 0, 2, kW, kH, 0)), 0, "layer 2", nullptr},
    {"MakeThumbnail", "MakeThumbnails Excpt", nullptr, Asks::Heap, nullptr,
     VALUE(VEL_MakeThumbnail(kPicture.c_str(), temp("thumb.jpg").c_str())), 0, "", nullptr},
    {"SavePageToFileRGB24", "VEL_SavePageToFileRGB24 Excpt", nullptr, Asks::Heap, nullptr,
     VALUE(VEL_SavePageToFileRGB24(temp("page24.png").c_str(), ".png", 72)), 0, "", nullptr},
    {"SavePageToFileRGB32", "VEL_SavePageToFileRGB32 Excpt", nullptr, Asks::Heap, nullptr,
     VALUE(VEL_SavePageToFileRGB32(temp("page32.png").c_str(), ".png", 72)), 0, "", nullptr},
    // No step is kept (the older ones were given up to make room), and the
    // back buffer follows the layer so that the next step is right.
    {"SaveUndoBuffer", "SaveUndoBuf Excpt", nullptr, Asks::Heap, [] { engine().layers.slots[2].pixels[0] ^= 0xFFFF; },
     CALL(VEL_SaveUndoBuffer(1, 1)), 0, "undo steps,back buffer",
     [] {
         // base_document saved one step, so 0 shows that it was given up and that no half-made
         // step took its place.
         EXPECT_EQ(VEL_GetUndoCount(), 0);
         const Engine& e = engine();
         // The prepare step flipped the bits of pixel 0 in the layer, so layer and back buffer
         // differed before the call. Equal bytes now mean that the call copied the change across
         // even though it kept no step.
         EXPECT_EQ(std::memcmp(e.history.back_image.data(), e.layers.slots[2].pixels.data(),
                               e.history.back_image.bytes()),
                   0);
     }},
    {"SetBrushShape_ORIGINAL", "SetBrushShape Excpt", nullptr, Asks::Heap, nullptr,
     CALL(VEL_SetBrushShape_ORIGINAL(kPicture.c_str(), 30)), 0, "brush tip", nullptr},
    {"ToClipboardRect", "ToClipBoardRect Excpt", nullptr, Asks::Heap, nullptr, CALL(VEL_ToClipboardRect(0, 0, 20, 20)),
     0, "", nullptr},
};
// clang-format on

#undef CALL
#undef VALUE

TEST(GuardedExports, RecordTheirMessageWhenTheHeapRefusesAnyRequest) {
#ifndef _WIN32
    // The in-process clipboard, whatever display the test runs under, and a
    // scanner service without scanners.
    unsetenv("DISPLAY");
    // The environment is changed before the first row runs, so that no export has looked at it yet
    // in this test, and it stays changed for the rest of the process.
    const std::string sane = temp("sane");
    std::filesystem::create_directories(sane);
    // The temporary stream is closed at the end of the statement, so the empty file exists before
    // the variable points to its directory.
    std::ofstream(sane + "/dll.conf") << "";
    setenv("SANE_CONFIG_DIR", sane.c_str(), 1);
#endif
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.name);
        bool refused = false;
        // `after` is the number of requests granted before the refusals begin. A call that makes
        // three requests is refused with 0, 1 and 2 and runs through with 3, which ends the loop.
        // The upper bound only stops a call that would never run through.
        for (int64_t after = 0; after < 100000; ++after) {
            base_document();
            if (r.prepare) r.prepare();
            // Taken after the prepare step and before the refusals, so that it describes exactly
            // what the call starts from.
            const State before = capture();
            // Clears whatever the preparation recorded, so any message found later comes from the
            // call itself.
            VEL_SetLastError("");
            // The counter is compared before and after the call. The difference tells whether a
            // refusal really happened, independent of the message and the result that are being
            // tested.
            const uint64_t refusals = refused_allocations();
            inject_allocation_failure(after, INT64_MAX);
            const int32_t result = r.call();
            // Switched off before anything else runs, so that reading the message, the second
            // capture and the checks have a working heap.
            allocation_failures_off();
            const std::string message = VEL_GetLastError();
            if (refused_allocations() == refusals) {
                // The call needed fewer requests than that: it ran through.
                EXPECT_EQ(message, "") << "with all " << after << " requests granted";
                // More granted requests would only repeat this successful run. An empty message is
                // required here, so an export that records one without a refusal fails as well.
                break;
            }
            refused = true;
            // Which of the two messages appears depends on whether the refused request was the
            // export's own or one made by a nested step, so both are accepted for any request.
            EXPECT_TRUE(message == r.message || (r.inner && message == r.inner))
                << "request " << after << " refused: \"" << message << "\"";
            // Only the first refusal comes before the call has obtained any memory. Later ones
            // strike after part of the work may be done, so for them only the message is checked
            // here.
            if (after == 0) {
                if (r.failure != kAnyResult) {
                    EXPECT_EQ(result, r.failure);
                }
                expect_same_except(before, capture(), r.may_change);
                if (r.check) r.check();
            }
        }
        // Without this, a row whose preparation makes the call return early would pass with
        // nothing tested.
        if (r.asks == Asks::Heap) {
            EXPECT_TRUE(refused) << "the call never asked the heap";
        } else if (r.asks == Asks::Nothing) {
            EXPECT_FALSE(refused) << "the call asked the heap";
        }
    }
    // The last attempt leaves a document and an import picture behind; both are given up so that
    // they do not reach the next test.
    VEL_DeleteImage();
    VEL_DeleteNewRGBA();
}

}  // namespace
}  // namespace vel
