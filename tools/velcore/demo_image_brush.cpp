// The demo's image brush: a small picture stamped, turning, along a curve
// through three points into the current layer.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "commands.h"
#include "velcore.h"

void demo_image_brush() {
    constexpr int32_t kSide = 32;
    // A quartered square: two opaque colours, one half-transparent corner and
    // one empty, so both the colours and the transparency show in the stamps.
    std::vector<uint8_t> picture(kSide * kSide * 4);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            uint8_t* p = &picture[(y * kSide + x) * 4];
            const int32_t quarter = (y >= kSide / 2 ? 2 : 0) + (x >= kSide / 2 ? 1 : 0);
            const uint8_t colours[4][4] = {
                {220, 40, 40, 255}, {40, 90, 220, 255}, {240, 200, 30, 128}, {0, 0, 0, 0}};
            for (int32_t c = 0; c < 4; ++c) p[c] = colours[quarter][c];
        }

    VEL_SetSize(kSide);
    VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 256, 0, 0, 0, 0, 0, "", "", 0);
    VEL_SetAlpha(100);
    VEL_SetMixMode(32, 255);
    VEL_SetBlendStrength(256);
    VEL_SetBrushShape("", 0);
    VEL_SetImageBrushMode(1);
    VEL_LoadImageBrushFromRGBA32(picture.data(), kSide, kSide);
    VEL_SizeImageBrush();

    // The stamps collect in the paint layer and are committed as one stroke.
    const int32_t layer = VEL_GetLayerNum();
    VEL_CreatePaintLayer(100, "Normal");
    VEL_CalcSpline3(60, 400, 320, 80, 580, 400, 0);
    int32_t stamps = 0;
    for (uint32_t i = 0; i < static_cast<uint32_t>(VEL_GetSplinePointCount()); i += 11, ++stamps) {
        VEL_RotateImageBrush(static_cast<int32_t>(i) * 4);
        VEL_CopyFromImageBrushRotate(0);
        VEL_DrawDabGrit(VEL_GetSplinePointX(i), VEL_GetSplinePointY(i), 0, 0, 0);
    }
    VEL_SetImageBrushMode(0);
    VEL_MergePaintLayer(layer);
    VEL_SaveUndoBuffer(1, 0);
    std::printf("image brush: %d stamps along the curve; layer %d at the first stamp = %08X\n", stamps, layer,
                static_cast<uint32_t>(
                    VEL_GetRGBAAtLayer(VEL_GetSplinePointX(0) - 8, VEL_GetSplinePointY(0) - 8, layer)));
}
