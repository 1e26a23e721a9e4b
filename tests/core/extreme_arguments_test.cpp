// Every export that takes only integers, called with the extreme values a host
// can pass: run under the sanitizers, a signed overflow or an out-of-range
// conversion anywhere stops the test; in the 32-bit build, a size that wraps
// around in a 32-bit size_t and is then written past faults. Each value goes to every argument at
// once, and then to one argument at a time with the others 1, on a small
// document, so that later calls also meet the state the earlier ones stored.
// Exports that reach devices (clipboard, screen, tablet, scanner, video), the
// host allocator and VEL_CreateLayer (which may take gigabytes for a plane of
// the sizes asked) are left to their own tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/engine.h"
#include "platform/heap.h"
#include "velcore.h"

namespace {

// Drives a table of calls through one shared engine, then checks a few stored results exactly.
// Each Row wraps an export in a lambda that asks an Args object for its arguments, so the driving
// loop can change the value and its position without knowing any signature. A pass builds a small
// document, runs the matching rows in table order on it, and then draws, merges and undoes with
// whatever settings they left. The second test reads engine fields after single setter calls to
// pin their wrapped values, and the third feeds floating-point values to two exports that take
// them.
struct Args {
    int32_t value;
    int32_t only;  // the argument that takes `value`, or -1 for all of them
    // With value 65536 and only 1, a three-argument row gets (1, 65536, 1); with only -1 it gets
    // 65536 three times. Any negative `only` selects every argument.
    int32_t operator()(int32_t i) const { return only < 0 || i == only ? value : 1; }
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// `call`. Return values are dropped, since the first test judges only whether the call completes.
struct Row {
    const char* name;
    // Must equal the number of arguments the lambda asks for. If it is too small, the last
    // arguments never take the value on their own; if it is too large, the extra passes repeat the
    // call with nothing but ones.
    int32_t arity;
    void (*call)(const Args&);
};

// Order matters, because all the rows of a pass share one document and each call meets what the
// rows above it stored. For instance, VEL_DeletePaintLayer runs before VEL_MergePaintLayer, and
// VEL_IPLUpdateSrcBuffer32 comes after all four processing buffers have been through their
// allocate and free calls. Moving a row therefore changes the states that the rows after it are
// tested in. Rows of arity 0 take no value at all; they are here for the state they meet and the
// state they leave.
const Row kRows[] = {
    {"VEL_GetLastError", 0, [](const Args&) { VEL_GetLastError(); }},
    {"VEL_IsDisplayChanged", 0, [](const Args&) { VEL_IsDisplayChanged(); }},
    {"VEL_SetRandomSeed", 1, [](const Args& a) { VEL_SetRandomSeed(a(0)); }},
    {"VEL_GetWindowBackgroundColor", 0, [](const Args&) { VEL_GetWindowBackgroundColor(); }},
    {"VEL_GetWindowTextColor", 0, [](const Args&) { VEL_GetWindowTextColor(); }},
    {"VEL_DeleteLayer", 1, [](const Args& a) { VEL_DeleteLayer(a(0)); }},
    {"VEL_SwapLayers", 2, [](const Args& a) { VEL_SwapLayers(a(0), a(1)); }},
    {"VEL_GetLayerCount", 0, [](const Args&) { VEL_GetLayerCount(); }},
    {"VEL_GetLayerNum", 0, [](const Args&) { VEL_GetLayerNum(); }},
    {"VEL_SetLayer", 1, [](const Args& a) { VEL_SetLayer(a(0)); }},
    {"VEL_CopyLayerData", 2, [](const Args& a) { VEL_CopyLayerData(a(0), a(1)); }},
    {"VEL_InvertAlpha", 1, [](const Args& a) { VEL_InvertAlpha(a(0)); }},
    {"VEL_SetLayerAlpha", 2, [](const Args& a) { VEL_SetLayerAlpha(a(0), a(1)); }},
    {"VEL_NormalizeLayerAlpha", 1, [](const Args& a) { VEL_NormalizeLayerAlpha(a(0)); }},
    {"VEL_MergeLayer", 2, [](const Args& a) { VEL_MergeLayer(a(0), a(1)); }},
    {"VEL_GetColorAtMerged", 2, [](const Args& a) { VEL_GetColorAtMerged(a(0), a(1)); }},
    {"VEL_Clear", 4, [](const Args& a) { VEL_Clear(a(0), a(1), a(2), a(3)); }},
    {"VEL_GetRed64", 2, [](const Args& a) { VEL_GetRed64(a(0), a(1)); }},
    {"VEL_GetGreen64", 2, [](const Args& a) { VEL_GetGreen64(a(0), a(1)); }},
    {"VEL_GetBlue64", 2, [](const Args& a) { VEL_GetBlue64(a(0), a(1)); }},
    {"VEL_GetAlpha64", 2, [](const Args& a) { VEL_GetAlpha64(a(0), a(1)); }},
    {"VEL_SetColor", 3, [](const Args& a) { VEL_SetColor(a(0), a(1), a(2)); }},
    {"VEL_SetColor16", 3, [](const Args& a) { VEL_SetColor16(a(0), a(1), a(2)); }},
    {"VEL_SetColorBanks", 12,
     [](const Args& a) {
         // The widest row of the table: its twelve arguments set the upper bound of the `only`
         // loop in the first test.
         VEL_SetColorBanks(a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7), a(8), a(9), a(10), a(11));
     }},
    {"VEL_SetBlendStrength", 1, [](const Args& a) { VEL_SetBlendStrength(a(0)); }},
    {"VEL_SetBlendPrimaryColorStrength", 1, [](const Args& a) { VEL_SetBlendPrimaryColorStrength(a(0)); }},
    {"VEL_SetBlendRemix", 1, [](const Args& a) { VEL_SetBlendRemix(a(0)); }},
    {"VEL_TempDisableBlend", 0, [](const Args&) { VEL_TempDisableBlend(); }},
    {"VEL_SetDensity", 1, [](const Args& a) { VEL_SetDensity(a(0)); }},
    {"VEL_SetAlpha", 1, [](const Args& a) { VEL_SetAlpha(a(0)); }},
    {"VEL_SetColorVary", 1, [](const Args& a) { VEL_SetColorVary(a(0)); }},
    {"VEL_SetPixColorVary", 1, [](const Args& a) { VEL_SetPixColorVary(a(0)); }},
    {"VEL_SetPixLumVary", 1, [](const Args& a) { VEL_SetPixLumVary(a(0)); }},
    {"VEL_SetAlphaLocked", 1, [](const Args& a) { VEL_SetAlphaLocked(a(0)); }},
    {"VEL_SetColorLocked", 1, [](const Args& a) { VEL_SetColorLocked(a(0)); }},
    {"VEL_SetBlobLocked", 1, [](const Args& a) { VEL_SetBlobLocked(a(0)); }},
    {"VEL_SetAlphaLevel", 1, [](const Args& a) { VEL_SetAlphaLevel(a(0)); }},
    {"VEL_SetImageBrushMode", 1, [](const Args& a) { VEL_SetImageBrushMode(a(0)); }},
    {"VEL_SetSolidBrushMode", 1, [](const Args& a) { VEL_SetSolidBrushMode(a(0)); }},
    {"VEL_SetRotateBrushMode", 2, [](const Args& a) { VEL_SetRotateBrushMode(a(0), a(1)); }},
    {"VEL_SetSize", 1, [](const Args& a) { VEL_SetSize(a(0)); }},
    {"VEL_SetScaleSize", 1, [](const Args& a) { VEL_SetScaleSize(a(0)); }},
    {"VEL_SetMixMode", 2, [](const Args& a) { VEL_SetMixMode(a(0), a(1)); }},
    {"VEL_SetTracingMode", 1, [](const Args& a) { VEL_SetTracingMode(a(0)); }},
    {"VEL_DecDrawingLength", 0, [](const Args&) { VEL_DecDrawingLength(); }},
    {"VEL_SetMaskMakerOn", 0, [](const Args&) { VEL_SetMaskMakerOn(); }},
    {"VEL_SetEraseModeOn", 0, [](const Args&) { VEL_SetEraseModeOn(); }},
    {"VEL_DisplayMask", 1, [](const Args& a) { VEL_DisplayMask(a(0)); }},
    {"VEL_EnableMask", 1, [](const Args& a) { VEL_EnableMask(a(0)); }},
    {"VEL_SetScale", 2, [](const Args& a) { VEL_SetScale(a(0), a(1)); }},
    {"VEL_SetOffset", 2, [](const Args& a) { VEL_SetOffset(a(0), a(1)); }},
    {"VEL_SetViewSize", 2, [](const Args& a) { VEL_SetViewSize(a(0), a(1)); }},
    {"VEL_SetGrid", 1, [](const Args& a) { VEL_SetGrid(a(0)); }},
    {"VEL_SetGridSpacing", 1, [](const Args& a) { VEL_SetGridSpacing(a(0)); }},
    {"VEL_DrawDabGrit", 5, [](const Args& a) { VEL_DrawDabGrit(a(0), a(1), a(2), a(3), a(4)); }},
    {"VEL_DrawDabGritMask", 2, [](const Args& a) { VEL_DrawDabGritMask(a(0), a(1)); }},
    {"VEL_ClearPaintLayer", 0, [](const Args&) { VEL_ClearPaintLayer(); }},
    {"VEL_ClearPaintLayer_old", 0, [](const Args&) { VEL_ClearPaintLayer_old(); }},
    {"VEL_DeletePaintLayer", 0, [](const Args&) { VEL_DeletePaintLayer(); }},
    {"VEL_MergePaintLayer", 1, [](const Args& a) { VEL_MergePaintLayer(a(0)); }},
    {"VEL_BlurPaintLayerAlpha", 0, [](const Args&) { VEL_BlurPaintLayerAlpha(); }},
    {"VEL_SetColorAlpha", 3, [](const Args& a) { VEL_SetColorAlpha(a(0), a(1), a(2)); }},
    {"VEL_CopyBlendBufferSurface", 4,
     [](const Args& a) { VEL_CopyBlendBufferSurface(a(0), a(1), a(2), a(3)); }},
    {"VEL_CopyBlendBufferLayer", 4, [](const Args& a) { VEL_CopyBlendBufferLayer(a(0), a(1), a(2), a(3)); }},
    {"VEL_CopyBlendBufferHistory", 3, [](const Args& a) { VEL_CopyBlendBufferHistory(a(0), a(1), a(2)); }},
    {"VEL_CopyBlendBufferUnderLayer", 3,
     [](const Args& a) { VEL_CopyBlendBufferUnderLayer(a(0), a(1), a(2)); }},
    {"VEL_CopyBlendBufferTrace", 3, [](const Args& a) { VEL_CopyBlendBufferTrace(a(0), a(1), a(2)); }},
    {"VEL_DoCopyBlendBufferMask", 3, [](const Args& a) { VEL_DoCopyBlendBufferMask(a(0), a(1), a(2)); }},
    {"VEL_ClearBlendBuffer", 0, [](const Args&) { VEL_ClearBlendBuffer(); }},
    {"VEL_FilterBlendBuffer", 2, [](const Args& a) { VEL_FilterBlendBuffer(a(0), a(1)); }},
    {"VEL_CreateTexture", 1, [](const Args& a) { VEL_CreateTexture(a(0)); }},
    {"VEL_DeleteTexture", 0, [](const Args&) { VEL_DeleteTexture(); }},
    {"VEL_CreateBlobFromImage", 2, [](const Args& a) { VEL_CreateBlobFromImage(a(0), a(1)); }},
    {"VEL_FillImageBrush", 3, [](const Args& a) { VEL_FillImageBrush(a(0), a(1), a(2)); }},
    {"VEL_ColorImageBrush", 3, [](const Args& a) { VEL_ColorImageBrush(a(0), a(1), a(2)); }},
    {"VEL_CopyToImageBrush", 0, [](const Args&) { VEL_CopyToImageBrush(); }},
    {"VEL_SizeImageBrush", 0, [](const Args&) { VEL_SizeImageBrush(); }},
    {"VEL_RotateImageBrush", 1, [](const Args& a) { VEL_RotateImageBrush(a(0)); }},
    {"VEL_CopyFromImageBrush", 1, [](const Args& a) { VEL_CopyFromImageBrush(a(0)); }},
    {"VEL_CopyFromImageBrushRotate", 1, [](const Args& a) { VEL_CopyFromImageBrushRotate(a(0)); }},
    {"VEL_GetRGBAAtSurface", 2, [](const Args& a) { VEL_GetRGBAAtSurface(a(0), a(1)); }},
    {"VEL_GetRGBAAtLayer", 3, [](const Args& a) { VEL_GetRGBAAtLayer(a(0), a(1), a(2)); }},
    {"VEL_GetRGBAAtUnderLayer", 2, [](const Args& a) { VEL_GetRGBAAtUnderLayer(a(0), a(1)); }},
    {"VEL_GetRGBAAtTrace", 2, [](const Args& a) { VEL_GetRGBAAtTrace(a(0), a(1)); }},
    {"VEL_GetColorAtSurface", 2, [](const Args& a) { VEL_GetColorAtSurface(a(0), a(1)); }},
    {"VEL_GetColorAtLayer", 3, [](const Args& a) { VEL_GetColorAtLayer(a(0), a(1), a(2)); }},
    {"VEL_GetColorAtUnderLayer", 2, [](const Args& a) { VEL_GetColorAtUnderLayer(a(0), a(1)); }},
    {"VEL_GetColorAtTrace", 2, [](const Args& a) { VEL_GetColorAtTrace(a(0), a(1)); }},
    {"VEL_GetColorAtHistory", 2, [](const Args& a) { VEL_GetColorAtHistory(a(0), a(1)); }},
    {"VEL_CalcSpline3", 7, [](const Args& a) { VEL_CalcSpline3(a(0), a(1), a(2), a(3), a(4), a(5), a(6)); }},
    {"VEL_GetSplinePointCount", 0, [](const Args&) { VEL_GetSplinePointCount(); }},
    {"VEL_GetSplinePointX", 1, [](const Args& a) { VEL_GetSplinePointX(a(0)); }},
    {"VEL_GetSplinePointY", 1, [](const Args& a) { VEL_GetSplinePointY(a(0)); }},
    {"VEL_SaveUndoBuffer", 2, [](const Args& a) { VEL_SaveUndoBuffer(a(0), a(1)); }},
    {"VEL_SaveUndoBackBuffer", 1, [](const Args& a) { VEL_SaveUndoBackBuffer(a(0)); }},
    {"VEL_Undo", 0, [](const Args&) { VEL_Undo(); }},
    {"VEL_Redo", 0, [](const Args&) { VEL_Redo(); }},
    {"VEL_CanUndo", 0, [](const Args&) { VEL_CanUndo(); }},
    {"VEL_CanRedo", 0, [](const Args&) { VEL_CanRedo(); }},
    {"VEL_GetRedoCount", 0, [](const Args&) { VEL_GetRedoCount(); }},
    {"VEL_GetUndoCount", 0, [](const Args&) { VEL_GetUndoCount(); }},
    {"VEL_ClearUndo", 0, [](const Args&) { VEL_ClearUndo(); }},
    {"VEL_SetUndoLevels", 1, [](const Args& a) { VEL_SetUndoLevels(a(0)); }},
    {"VEL_PauseUndo", 0, [](const Args&) { VEL_PauseUndo(); }},
    {"VEL_ResumeUndo", 0, [](const Args&) { VEL_ResumeUndo(); }},
    {"VEL_SetUndoMB", 1, [](const Args& a) { VEL_SetUndoMB(a(0)); }},
    {"VEL_ReduceUndo", 1, [](const Args& a) { VEL_ReduceUndo(a(0)); }},
    {"VEL_SetMaskOptions", 7,
     [](const Args& a) { VEL_SetMaskOptions(a(0), a(1), a(2), a(3), a(4), a(5), a(6)); }},
    {"VEL_InvertMask", 0, [](const Args&) { VEL_InvertMask(); }},
    {"VEL_ClearMask", 3, [](const Args& a) { VEL_ClearMask(a(0), a(1), a(2)); }},
    {"VEL_CreateImageFromMask", 0, [](const Args&) { VEL_CreateImageFromMask(); }},
    {"VEL_CreateAlphaFromMask", 0, [](const Args&) { VEL_CreateAlphaFromMask(); }},
    {"VEL_CreateMaskFromImage", 0, [](const Args&) { VEL_CreateMaskFromImage(); }},
    {"VEL_CreateMaskFromAlpha", 0, [](const Args&) { VEL_CreateMaskFromAlpha(); }},
    {"VEL_GetMask64", 2, [](const Args& a) { VEL_GetMask64(a(0), a(1)); }},
    {"VEL_ApplyMaskToAlpha_IPLSrcRGBA", 0, [](const Args&) { VEL_ApplyMaskToAlpha_IPLSrcRGBA(); }},
    {"VEL_ClearMasked", 4, [](const Args& a) { VEL_ClearMasked(a(0), a(1), a(2), a(3)); }},
    {"VEL_ClearMaskedAlpha", 4, [](const Args& a) { VEL_ClearMaskedAlpha(a(0), a(1), a(2), a(3)); }},
    {"VEL_IPLInit", 1, [](const Args& a) { VEL_IPLInit(a(0)); }},
    {"VEL_IPLAllocSrcBuffer32", 0, [](const Args&) { VEL_IPLAllocSrcBuffer32(); }},
    {"VEL_IPLFreeSrcBuffer32", 0, [](const Args&) { VEL_IPLFreeSrcBuffer32(); }},
    {"VEL_IPLAllocDstBuffer32", 0, [](const Args&) { VEL_IPLAllocDstBuffer32(); }},
    {"VEL_IPLFreeDstBuffer32", 0, [](const Args&) { VEL_IPLFreeDstBuffer32(); }},
    {"VEL_IPLAllocSrcBuffer24", 0, [](const Args&) { VEL_IPLAllocSrcBuffer24(); }},
    {"VEL_IPLFreeSrcBuffer24", 0, [](const Args&) { VEL_IPLFreeSrcBuffer24(); }},
    {"VEL_IPLAllocDstBuffer24", 0, [](const Args&) { VEL_IPLAllocDstBuffer24(); }},
    {"VEL_IPLFreeDstBuffer24", 0, [](const Args&) { VEL_IPLFreeDstBuffer24(); }},
    {"VEL_IPLUpdateSrcBuffer32", 0, [](const Args&) { VEL_IPLUpdateSrcBuffer32(); }},
    {"VEL_IPLCrop", 4, [](const Args& a) { VEL_IPLCrop(a(0), a(1), a(2), a(3)); }},
    {"VEL_IPLRotateLeft", 0, [](const Args&) { VEL_IPLRotateLeft(); }},
    {"VEL_IPLRotateRight", 0, [](const Args&) { VEL_IPLRotateRight(); }},
    {"VEL_IPLFlipHorizontal", 0, [](const Args&) { VEL_IPLFlipHorizontal(); }},
    {"VEL_IPLFlipVertical", 0, [](const Args&) { VEL_IPLFlipVertical(); }},
    {"VEL_WarpPointToPoint", 4, [](const Args& a) { VEL_WarpPointToPoint(a(0), a(1), a(2), a(3)); }},
    {"VEL_IPLPan", 8, [](const Args& a) { VEL_IPLPan(a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)); }},
    {"VEL_IPLMaskEllipse", 5, [](const Args& a) { VEL_IPLMaskEllipse(a(0), a(1), a(2), a(3), a(4)); }},
    {"VEL_IPLMaskRectangle", 5, [](const Args& a) { VEL_IPLMaskRectangle(a(0), a(1), a(2), a(3), a(4)); }},
    {"VEL_IPLRectangle", 8,
     [](const Args& a) { VEL_IPLRectangle(a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)); }},
    {"VEL_IPLEllipse", 8,
     [](const Args& a) { VEL_IPLEllipse(a(0), a(1), a(2), a(3), a(4), a(5), a(6), a(7)); }},
    {"VEL_GetNewRGBAWidth", 0, [](const Args&) { VEL_GetNewRGBAWidth(); }},
    {"VEL_GetNewRGBAHeight", 0, [](const Args&) { VEL_GetNewRGBAHeight(); }},
    {"VEL_IsNewRGBA32Transparent", 0, [](const Args&) { VEL_IsNewRGBA32Transparent(); }},
    {"VEL_SetInNewRGBA", 0, [](const Args&) { VEL_SetInNewRGBA(); }},
    {"VEL_DeleteNewRGBA", 0, [](const Args&) { VEL_DeleteNewRGBA(); }},
};

// Both ends of the range with their neighbours, and values near zero. INT32_MIN has no positive
// counterpart in 32 bits, so negating it overflows, while INT32_MIN + 1 negates to INT32_MAX
// exactly. The 65536 pair aims at products: 65536 * 65536 is 2 to the power 32, which overflows a
// signed int and comes out as 0 in a 32-bit size_t, so a size check done after such a
// multiplication would see a tiny size. Zero and -1 meet divisors, counts and indexes.
constexpr int32_t kExtremes[] = {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 65536, INT32_MAX - 1, INT32_MAX};

// Puts known values back over what the last pass stored for the current layer, the colour and the
// brush size. Settings not named here are not reset by these lines, so an extreme value stored by
// an earlier pass may still be in force. The layers have the size of the image, 32 by 24.
void fresh_document() {
    VEL_CreateImage(nullptr, 32, 24, 16, 0);
    VEL_CreateLayer(1, 32, 24);
    VEL_CreateLayer(2, 32, 24);
    VEL_SetLayer(2);
    // VEL_Clear takes no layer number, so the selection of layer 2 has to come before it.
    VEL_Clear(200, 100, 50, 255);
    VEL_SetColor(10, 20, 30);
    VEL_SetSize(9);
}

// Uses the stored settings the way a stroke, a merge and a view do.
void exercise() {
    // The rows may have left another layer selected or layer 2 deleted, so the selection is made
    // again before drawing. Nothing here checks a result: an extreme brush size, scale or undo
    // limit only has to survive being used.
    VEL_SetLayer(2);
    VEL_DrawDabGrit(5, 5, 100, 150, 200);
    VEL_DrawDabGritMask(7, 6);
    VEL_MergePaintLayer(2);
    VEL_GetColorAtMerged(3, 3);
    // A step is saved before VEL_Undo and VEL_Redo, so that they are called just after a save,
    // under whatever undo limits the rows have set.
    VEL_SaveUndoBuffer(1, 1);
    VEL_Undo();
    VEL_Redo();
}

// There are no expectations in this test: it passes by reaching its end, and the checking is done
// by the sanitizers or by a memory fault. Eight values times twelve settings of `only` give up to
// 96 passes, each on a document built anew.
TEST(ExtremeArguments, EveryIntegerExportTakesThemWithoutUndefinedBehaviour) {
    for (int32_t v : kExtremes) {
        // -1 is the pass that gives the value to all arguments at once; 0 to 11 pick a single one.
        // A row with more than twelve arguments needs a higher bound here, or its later arguments
        // never take the value alone.
        for (int32_t only = -1; only < 12; ++only) {
            fresh_document();
            bool any = false;
            for (const Row& r : kRows) {
                // A row of arity 2 runs in the passes -1, 0 and 1 and is left out from 2 on. Rows
                // of arity 0 run only in pass -1, because 0 >= 0 already skips them in the next.
                if (only >= r.arity) continue;
                // The trace lives until the end of this iteration, so a googletest failure raised
                // during the call names the export, the value and the argument, where -1 means all
                // of them.
                SCOPED_TRACE(::testing::Message() << r.name << " value " << v << " argument " << only);
                r.call(Args{v, only});
                any = true;
            }
            if (!any) break;
            // Runs after the whole table and not after each row, so it meets the combined settings
            // of all the calls in this pass.
            exercise();
            VEL_DeleteImage();
        }
    }
    vel::allocation_failures_off();
}

// The setters keep what their 32-bit arithmetic gives, wrapped around.
TEST(ExtremeArguments, SettersWrapAroundAs32BitArithmetic) {
    fresh_document();
    // A reference to the live engine, not a snapshot, so each read below sees what the setter just
    // before it stored.
    const vel::Engine& e = vel::engine();
    struct Case {
        void (*set)(int32_t);
        int32_t value;
        // Picks out the one field that the case is about, so that a single loop can compare fields
        // from different parts of the engine.
        int32_t (*stored)(const vel::Engine&);
        int32_t expected;
    };
    // The expected values follow from 32-bit wrapping. Density is stored as v - 1: INT32_MIN - 1
    // becomes INT32_MAX, and 0 becomes -1. The mix inverse is 256 - v: for INT32_MIN that is
    // 2147483904, which wraps to INT32_MIN + 256. The mask tints match v * 256: INT32_MAX gives
    // -256, INT32_MIN gives 0 because its only set bit is shifted out, and 0x00800001 gives
    // 0x80000100, which is INT32_MIN + 256. Clamping in a setter would break these cases.
    const Case cases[] = {
        {[](int32_t v) { VEL_SetDensity(v); }, INT32_MIN,
         [](const vel::Engine& x) { return x.paint.brush.density_threshold; }, INT32_MAX},
        {[](int32_t v) { VEL_SetDensity(v); }, 0,
         [](const vel::Engine& x) { return x.paint.brush.density_threshold; }, -1},
        {[](int32_t v) { VEL_SetMixMode(1, v); }, INT32_MIN,
         [](const vel::Engine& x) { return x.paint.brush.mix_inverse; }, INT32_MIN + 256},
        {[](int32_t v) { VEL_SetMixMode(1, v); }, -INT32_MAX,
         [](const vel::Engine& x) { return x.paint.brush.mix_inverse; }, INT32_MIN + 255},
        // (INT32_MIN - 127) wraps to INT32_MAX - 126; / 127 * 16 is 270549105.
        {[](int32_t v) { VEL_SetMixMode(1, v); }, INT32_MIN,
         [](const vel::Engine& x) { return x.paint.brush.posterize_shift; }, 270549105},
        {[](int32_t v) { VEL_SetMaskOptions(v, 0, 0, 0, 0, v, 0); }, INT32_MAX,
         [](const vel::Engine& x) { return x.mask.tint_a[0]; }, -256},
        {[](int32_t v) { VEL_SetMaskOptions(v, 0, 0, 0, 0, v, 0); }, INT32_MIN,
         [](const vel::Engine& x) { return x.mask.tint_b[2]; }, 0},
        {[](int32_t v) { VEL_SetMaskOptions(v, 0, 0, 0, 0, v, 0); }, 0x00800001,
         [](const vel::Engine& x) { return x.mask.tint_a[0]; }, INT32_MIN + 256},
    };
    for (const Case& c : cases) {
        // Set and read stay paired inside the loop, because several cases write the same field and
        // a later one overwrites the earlier result.
        c.set(c.value);
        EXPECT_EQ(c.stored(e), c.expected) << c.value;
    }
    VEL_DeleteImage();
}

// The floating arguments: conversions of huge, infinite and NaN values to
// integers must not overflow either.
TEST(ExtremeArguments, FloatingArgumentsOfEveryMagnitude) {
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a floating value to an integer type that cannot hold its truncated value is
    // undefined in C++. 3e9 is too big for int32_t but fits int64_t, and 1e30 fits neither, yet it
    // stays finite as a float, so the cast below does not turn it into infinity. NaN compares
    // false with everything, so a clamp written as two plain comparisons lets it through.
    const double values[] = {-inf, -1e30, -3e9, -1,  -0.0,
                             0.5,  3e9,   1e30, inf, std::numeric_limits<double>::quiet_NaN()};
    for (double v : values) {
        fresh_document();
        // The image brush and both 32-bit buffers are asked for first, so that the calls below
        // have pixels to work on.
        VEL_CopyToImageBrush();
        VEL_IPLAllocSrcBuffer32();
        VEL_IPLAllocDstBuffer32();
        VEL_CopyFromImageBrushArray(static_cast<float>(v));
        // Every floating value meets both extreme contrasts and two ordinary ones, since the two
        // may be multiplied together before the conversion.
        for (int32_t contrast : {INT32_MIN, 0, 50, INT32_MAX}) VEL_IPLPhotoPop(contrast, v, 1);
        exercise();
        VEL_DeleteImage();
    }
}

}  // namespace
