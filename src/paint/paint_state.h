// Buffers the painting engine owns per document, and the module-wide painting
// state that survives documents.
#pragma once

#include <cstdint>

#include "core/random.h"
#include "layers/layer_slot.h"
#include "paint/brush_settings.h"
#include "paint/image_brush.h"
#include "paint/spline.h"
#include "platform/heap.h"
#include "platform/imaging/raster.h"

namespace vel {

inline constexpr int32_t kDabBuffers = 20;
inline constexpr int32_t kGritTableLength = 1000000;

struct PaintState {
    LayerSlot paint_layer;                         // the stroke in progress (RGBA64, W*H)
    HeapBuffer<uint16_t> blend_buffer;             // S*S RGBA64
    HeapBuffer<uint16_t> brush_tip;                // S*S G16
    imaging::Raster tip_source;                    // the brush tip's source image as loaded
    HeapBuffer<uint8_t> dab_buffers[kDabBuffers];  // (S+25)^2 grit patterns
    RandByteArray grit_a;                          // modulus 255
    RandByteArray grit_b;                          // modulus 254
    RandByteArray pix_color_vary;                  // modulus 1000, 3*S
    RandByteArray pix_lum_vary;                    // modulus 256, 3*S
    HeapBuffer<uint8_t> texture_map;               // W*H, present while a Texturize3 layer provides it
    ImageBrush image_brush;                        // survives documents
    SplineState spline;
    BrushSettings brush;  // settings, tool parameters, grit and tip-source references
};

}  // namespace vel
