// The steps named effects are made of. An effect is a short function over an
// EffectRun that reads like its recipe: refresh; premultiply S; a kernel from
// S into D; unpremultiply D; store D. Scratch planes and tiles an effect asks
// for belong to the run and are freed when it ends, on every path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "filters/builtin_filters.h"
#include "filters/effect_dispatcher.h"
#include "layers/merge_modes.h"
#include "platform/heap.h"

namespace vel {

struct Engine;

// One value of a numbered effect: [index] = value.
struct NumberedValue {
    int32_t index;
    int32_t value;
};

class EffectRun {
  public:
    EffectRun(Engine& e, const EffectArgs& a);
    EffectRun(const EffectRun&) = delete;
    EffectRun& operator=(const EffectRun&) = delete;

    Engine& e;
    const EffectArgs& a;
    const int32_t w, h;    // canvas size
    uint8_t* const S;      // RGBA32 source buffer
    uint8_t* const D;      // RGBA32 destination buffer
    const int32_t stride;  // w * 4, the stride of S and D

    // The sliders as the effects use them: p(k) = s_k x 0.1 in single
    // precision (k = 1..6), s(k) raw, f(k) the flag's low byte.
    float p(int k) const { return a.p[k - 1]; }
    int32_t s(int k) const { return a.slider[k - 1]; }
    int32_t f(int k) const { return a.flag[k - 1]; }

    // refresh: copy the current layer into S.
    void refresh();
    // premultiply / unpremultiply X (a canvas-sized RGBA32 buffer); the
    // unpremultiply leaves opaque pixels alone.
    void premultiply(uint8_t* x);
    void unpremultiply(uint8_t* x);
    // weigh X: its alpha weighted by the selection mask and the texture.
    void weigh(uint8_t* x);
    // store X: masked store into the current layer; store24 takes an RGB24
    // buffer and writes the colours only.
    void store(const uint8_t* x);
    void store24(const uint8_t* x);
    // merge X: composited over the current layer with a merge mode and a
    // strength 0..255, honouring the layer's alpha lock.
    void merge(const uint8_t* x, MergeMode mode, int32_t strength = 255);
    // run: a built-in filter; from 0 copies S into D first and reads S,
    // from 1 reads and writes D.
    void run(FilterFn filter, const FilterCall& call = {});
    // opaque X: alpha 255 everywhere.
    void opaque(uint8_t* x);
    // grey8(X): the luma of an RGBA32 (bpp 4) or RGB24 (bpp 3) buffer into a
    // new grey plane of w x h bytes; null when the conversion fails.
    uint8_t* grey8(const uint8_t* x, int32_t bpp);
    // grey3(P) -> D24: the plane in all three channels of an RGB24 buffer.
    bool grey3(const uint8_t* plane, uint8_t* d24);
    // tile T over X: the tw x th tile laid from (0, 0) across the canvas;
    // zero-sized tiles lay nothing.
    void tile(const uint8_t* t, int32_t tw, int32_t th, uint8_t* x);

    // numbered effect N on X (xw x xh 4-byte pixels) through the script-effect
    // layer: one session, the values set in the order listed. Swapped runs
    // exchange bytes 0 and 2 before, and again after a successful run (the
    // layer works in B, G, R, A). False when the layer refuses or fails.
    bool numbered(uint8_t* x, int32_t xw, int32_t xh, int32_t number,
                  std::initializer_list<NumberedValue> values, bool swapped);

    // The RGB24 pair, allocated on first use: S24 filled from the current
    // layer's colours, D24 undefined until written. Freed after the effect.
    uint8_t* S24();
    uint8_t* D24();
    // A new zeroed scratch block of `bytes` bytes owned by the run.
    uint8_t* scratch(std::size_t bytes);

  private:
    static constexpr int kMaxScratch = 8;
    HeapBuffer<uint8_t> scratch_[kMaxScratch];
    int scratch_used_ = 0;
};

}  // namespace vel
