// The exports the scenario calls, resolved by name from the loaded library
// into pointers of the exact types velcore.h declares (stdcall on Windows).
// To use another export in a step, add it to this list.
#pragma once

#include "velcore.h"

// Keeps one list of engine exports that other code expands with a macro of its own, so that a
// pointer's declaration and its lookup cannot drift apart. Expanded here, it gives Api one pointer
// per name; main.cpp expands it again to look up the same names in the loaded library and stops
// before the first step if one is null. The steps and the platform checks then call the engine
// through that Api. An entry has to be a function velcore.h declares at global scope, because its
// type comes from there, and may appear only once, because it becomes a member name.
#define VEL_SCENARIO_EXPORTS(X)        \
    X(VEL_SetRandomSeed)               \
    X(VEL_CreateImage)                 \
    X(VEL_NewSize)                     \
    X(VEL_DeleteImage)                 \
    X(VEL_SetLastError)                \
    X(VEL_GetLastError)                \
    X(VEL_Alloc)                       \
    X(VEL_Free)                        \
    X(VEL_Memcpy)                      \
    X(BankAdrs)                        \
    X(VEL_IsDisplayChanged)            \
    X(VEL_GetWindowBackgroundColor)    \
    X(VEL_GetWindowTextColor)          \
    X(VEL_GetTotalPhyMemory)           \
    X(VEL_CreateAVI)                   \
    X(VEL_WriteAVI)                    \
    X(VEL_CloseAVI)                    \
    X(VEL_CreateLayer)                 \
    X(VEL_DeleteLayer)                 \
    X(VEL_SwapLayers)                  \
    X(VEL_GetLayerCount)               \
    X(VEL_GetLayerNum)                 \
    X(VEL_SetLayer)                    \
    X(VEL_SetLayerOptions)             \
    X(VEL_GetLayerData)                \
    X(VEL_SetLayerData)                \
    X(VEL_CopyLayerData)               \
    X(VEL_InvertAlpha)                 \
    X(VEL_SetLayerAlpha)               \
    X(VEL_NormalizeLayerAlpha)         \
    X(VEL_MergeLayer)                  \
    X(VEL_MergeLayerInto)              \
    X(VEL_MergeLayerIntoRect)          \
    X(VEL_MergeRect)                   \
    X(VEL_Merge)                       \
    X(VEL_GetColorAtMerged)            \
    X(VEL_SaveUndoBackBuffer)          \
    X(VEL_SetUndoLevels)               \
    X(VEL_SetUndoMB)                   \
    X(VEL_GetUndoCount)                \
    X(VEL_CanUndo)                     \
    X(VEL_ClearUndo)                   \
    X(VEL_GetCurrentUndoMemory)        \
    X(VEL_GetTotalUndoMemory)          \
    X(VEL_SetSize)                     \
    X(VEL_SetAlpha)                    \
    X(VEL_SetDensity)                  \
    X(VEL_SetColor)                    \
    X(VEL_SetTool)                     \
    X(VEL_SetRotateBrushMode)          \
    X(VEL_CreatePaintLayer)            \
    X(VEL_DrawDabGrit)                 \
    X(VEL_DecDrawingLength)            \
    X(VEL_MergePaintLayer)             \
    X(VEL_SaveUndoBuffer)              \
    X(VEL_Undo)                        \
    X(VEL_Redo)                        \
    X(VEL_GetRedoCount)                \
    X(VEL_SetViewSize)                 \
    X(VEL_SetScale)                    \
    X(VEL_Render)                      \
    X(VEL_EnableMask)                  \
    X(VEL_DisplayMask)                 \
    X(VEL_CreateMaskFromAlpha)         \
    X(VEL_GetMaskLineRLE)              \
    X(VEL_PutMaskLineRLE)              \
    X(VEL_GetRGBA32LayerLineRLE)       \
    X(VEL_PutRGBA32LayerLineRLE)       \
    X(VEL_RLECompressRGBA64ToRGBA32)   \
    X(VEL_RLEUncompressRGBA32ToRGBA64) \
    X(VEL_RLECompressG16ToG8)          \
    X(VEL_RLEUncompressG8ToG16)        \
    X(VEL_GetRGBA32LayerCompressed)    \
    X(VEL_LoadRGBA32LayerCompressed)   \
    X(VEL_IPLInit)                     \
    X(VEL_IPLExit)                     \
    X(VEL_IPLAllocSrcBuffer32)         \
    X(VEL_IPLAllocDstBuffer32)         \
    X(VEL_IPLFreeSrcBuffer32)          \
    X(VEL_IPLResize)                   \
    X(VEL_IPLRotateLeft)               \
    X(VEL_IPLRotateRight)              \
    X(VEL_IPLFlipVertical)             \
    X(VEL_IPLFloodFill)                \
    X(VEL_IPLGradient)                 \
    X(VEL_IPLText)                     \
    X(VEL_IPLFreeDstBuffer32)          \
    X(VEL_IPLPhotoPop)                 \
    X(VEL_IPLImageProcess)             \
    X(VEL_LuaFilterRun)                \
    X(VEL_SetStartDir)                 \
    X(VEL_SetBlendStrength)            \
    X(VEL_CopyBlendBufferSurface)      \
    X(VEL_FilterBlendBuffer)           \
    X(VEL_AdjustRGBA32PreFilter)       \
    X(VEL_AdjustRGBA32PostFilter)      \
    X(VEL_CreateBlobFromImage)         \
    X(VEL_WriteToFileRGBA32)           \
    X(VEL_I2PDF_Reset)                 \
    X(VEL_I2PDF_AddImage)              \
    X(VEL_I2PDF_MakePDF)               \
    X(VEL_I2PDF_MakePDFSlideshow)

// The pointers start null and become callable only once the loader's results are assigned to them.
// Because main.cpp returns when a lookup fails, the steps call members without testing them. The
// struct does not hold the library itself: the pointers are good only while it stays loaded, and
// main.cpp keeps it loaded until the program ends.
struct Api {
// For VEL_Alloc this gives decltype(&::VEL_Alloc) VEL_Alloc = nullptr. The leading :: picks the
// global function and not the member of the same name being declared. Since decltype does not
// evaluate its operand, this takes the type without needing the program to link against the
// engine.
#define VEL_SCENARIO_POINTER(name) decltype(&::name) name = nullptr;
    // Each expansion brings its own semicolon, so the list needs no separators.
    VEL_SCENARIO_EXPORTS(VEL_SCENARIO_POINTER)
#undef VEL_SCENARIO_POINTER
};
