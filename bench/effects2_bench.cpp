// Speed of the artistic, grey-plane, transform and warp kernels on a
// 4000 x 3000 canvas at the values the effects pass with every slider at its
// middle. Items per second are pixels of wall-clock time (libvips works in a
// worker thread). The spin transform and the perspective warp run beside
// libvips (one thread) on the same maps in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/imaging/adjust.h"
#include "platform/imaging/artistic.h"
#include "platform/imaging/grey_effects.h"
#include "platform/imaging/polygon_warp.h"
#include "platform/imaging/transform.h"

#ifdef VEL_BENCH_WITH_VIPS
#include <vips/vips.h>
#endif

namespace {

using namespace vel::imaging;

constexpr int32_t kW = 4000, kH = 3000;
// The cast comes before the multiplication, so this product and the buffer sizes built from it are
// computed in std::size_t. One canvas is 12,000,000 pixels.
constexpr std::size_t kPixels = static_cast<std::size_t>(kW) * kH;

// Soft gradients with a little noise, as in a photograph.
std::vector<uint8_t> picture(int32_t bpp) {
    // Rows are packed without padding: a row is kW * bpp bytes, which is the stride the cases
    // below pass for these buffers.
    std::vector<uint8_t> v(kPixels * static_cast<std::size_t>(bpp));
    // The fixed seed gives the same bytes in every run, so timings can be compared between builds.
    uint32_t s = 1;
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x)
            for (int32_t c = 0; c < bpp; ++c) {
                // Unsigned overflow wraps modulo 2^32, which this generator relies on. Its high
                // bits vary best, so the noise below is taken from the top of the word.
                s = s * 1103515245u + 12345u;
                // At x = 70, y = 50, channel 1 this is (10 * 2 + 10 * 2) & 255 = 40. The mask
                // wraps the ramp back to 0 after 255, which also leaves some hard edges. Channel 3
                // has no vertical slope, since 3 - c is 0 there.
                const int32_t base = ((x / 7) * (c + 1) + (y / 5) * (3 - c)) & 255;
                // The noise flips only the three low bits, so a base of 40 ends up between 40 and
                // 47 and can't overflow the byte.
                v[(static_cast<std::size_t>(y) * kW + x) * bpp + c] =
                    static_cast<uint8_t>(base ^ ((s >> 28) & 7));
            }
    return v;
}

// The pictures are the inputs and the `_out` vectors, which start as zeros, take the results.
// Together they hold 16 bytes per pixel, about 192 MB, so one set is shared by all cases.
struct Buffers {
    std::vector<uint8_t> rgb = picture(3), rgb_out = std::vector<uint8_t>(kPixels * 3);
    std::vector<uint8_t> grey = picture(1), grey_out = std::vector<uint8_t>(kPixels);
    std::vector<uint8_t> rgba = picture(4), rgba_out = std::vector<uint8_t>(kPixels * 4);
};
Buffers& buffers() {
    // Built on the first call. Callers fetch the buffers before their timed loop, so filling the
    // pictures is not measured.
    static Buffers b;
    return b;
}

struct Case {
    const char* name;
    std::function<void(Buffers&)> run;
};

// Bytes in a row of a packed RGB picture: 12,000.
constexpr int32_t s3 = kW * 3;

// One transform from the list through the process, as the effects run it.
void transform(Buffers& b, const std::function<bool()>& add, int32_t mode = 2) {
    // The transform list is state kept by the imaging code between calls. Clearing it first makes
    // sure that only the transform under test is applied, and clearing it at the end keeps it out
    // of the next case. Both clears and the add count towards the measured time.
    clear_all_transforms();
    add();
    transform_process(b.rgba.data(), kW, kH, kW * 4, b.rgba_out.data(), kW * 4, 4, mode, 0x808080);
    clear_all_transforms();
}

void warp(Buffers& b, const QuadPoint (&d)[4]) {
    // Corners run bottom-left, top-left, top-right, bottom-right, and name the last pixel rather
    // than the size: (3999, 2999), not (4000, 3000). The destination quads must keep this order,
    // or corners would be paired wrongly.
    const QuadPoint s[4] = {{0, kH - 1}, {0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}};
    polygon_warp(b.rgba.data(), kW, kH, kW * 4, b.rgba_out.data(), kW, kH, kW * 4, &s[0], &s[1], &s[2], &s[3],
                 &d[0], &d[1], &d[2], &d[3], 32, 0, 0, 2);
}

// "Perspective" with the top edge narrowed by a fifth on each side, and
// "Stretch" shrinking to 80 %.
constexpr QuadPoint kPerspective[4] = {{0, kH - 1}, {800, 0}, {kW - 1 - 800, 0}, {kW - 1, kH - 1}};
// Spans 3199 of 3999 columns and 2399 of 2999 rows, centred. BM_StretchVipsAffine repeats these
// margins as its scale and offset, so change both together.
constexpr QuadPoint kStretch[4] = {
    {400, kH - 1 - 300}, {400, 300}, {kW - 1 - 400, 300}, {kW - 1 - 400, kH - 1 - 300}};

// The position in this table is the benchmark argument. Cases that pass only `rgb_out` work in
// place on whatever an earlier case or iteration left there: run in order, Histogram Stretch
// starts from the result of Stipple. Moving a case can therefore change the input of its
// neighbours.
const Case kCases[] = {
    {"Oil Paint",
     [](Buffers& b) { oil_paint_rgb(b.rgb.data(), kW, kH, s3, b.rgb_out.data(), s3, 7, 127, 0); }},
    {"Stipple", [](Buffers& b) { stipple(b.rgb.data(), kW, kH, s3, b.rgb_out.data(), s3, 50, 0, 0); }},
    {"Histogram Stretch",
     [](Buffers& b) { histogram_stretch(b.rgb_out.data(), kW, kH, 3, s3, 1.0, 1.0, 15); }},
    {"Negative", [](Buffers& b) { invert_image(b.rgb_out.data(), kW, kH, 3, s3, 0); }},
    {"Posterize", [](Buffers& b) { posterize_rgb(b.rgb_out.data(), kW, kH, s3, 0); }},
    {"Solarize", [](Buffers& b) { solarize_image(b.rgb_out.data(), kW, kH, 3, s3, 0); }},
    {"Watercolor Tint",
     [](Buffers& b) { watercolor_tint_rgb(b.rgb.data(), kW, kH, s3, b.rgb_out.data(), s3, 0.5, 0); }},
    {"Dust and Scratches",
     [](Buffers& b) {
         // The kernels don't share one argument order. Here the destination precedes the channel
         // count and both strides follow together, while sharpen_image takes channels and stride
         // first.
         dust_and_scratches(b.rgb.data(), kW, kH, b.rgb_out.data(), 3, s3, s3, 50, 127, 0.5, 7);
     }},
    {"Halftone", [](Buffers& b) { halftone(b.rgb_out.data(), kW, kH, 3, s3, 25, 0); }},
    {"Color Noise",
     [](Buffers& b) { generate_colored_noise(b.rgb_out.data(), kW, kH, s3, 0x336699, 50, 0); }},
    {"Sharpen", [](Buffers& b) { sharpen_image(b.rgb.data(), kW, kH, 3, s3, b.rgb_out.data(), s3, 50, 7); }},
    {"Sharpen More",
     [](Buffers& b) { sharpen_more(b.rgb.data(), kW, kH, b.rgb_out.data(), 3, s3, s3, 5, 0.5, 7); }},
    {"Unsharp Mask",
     [](Buffers& b) { unsharp_mask(b.rgb.data(), kW, kH, 3, s3, b.rgb_out.data(), s3, 127, 0.5, 2.2, 7); }},
    {"Bevel",
     [](Buffers& b) { shade_bevel_edge(b.rgb_out.data(), kW, kH, s3, 50, 3, 0, 200, 200, 60, 60, 250); }},
    {"Crackle", [](Buffers& b) { crackle_rgb(b.rgb.data(), kW, kH, s3, b.rgb_out.data(), s3, 0, 50, 0); }},
    {"Gausy",
     [](Buffers& b) { gauzy_rgb(b.rgb.data(), kW, kH, s3, b.rgb_out.data(), s3, 0.5, 0.5, 0.5, 0); }},
    {"Scribble", [](Buffers& b) { scribble(b.rgb.data(), kW, kH, b.rgb_out.data(), 0, 0, 50); }},
    {"Emboss",
     [](Buffers& b) {
         // Takes two sources: the grey plane with a stride of kW bytes and the RGB picture with a
         // stride of s3.
         emboss_rgb(b.grey.data(), kW, kH, kW, 3.14, 1.57, 25, b.rgb.data(), s3, b.rgb_out.data(), s3);
     }},
    {"Edge2",
     [](Buffers& b) { canny_edge_detector(b.grey.data(), kW, kH, b.grey_out.data(), 1.5, 0.35, 0.09); }},
    {"Fingerprint",
     [](Buffers& b) { fingerprint(b.grey.data(), kW, kH, kW, b.grey_out.data(), kW, 50, 5, 0); }},
    {"Hugo Noise", [](Buffers& b) { generate_hugo_noise(b.grey_out.data(), kW, kH, kW, 4, 5.0, 0.5); }},
    {"Perlin Noise", [](Buffers& b) { generate_perlin_noise(b.grey_out.data(), kW, kH, kW, 0.5); }},
    {"Elliptical",
     [](Buffers& b) { transform(b, [] { return add_elliptical_transform(kW, kH, 2000, 1500, 0, 0, 0); }); }},
    {"Lens", [](Buffers& b) { transform(b, [] { return add_lens_transform(kW, kH, 2000, 0, 0); }); }},
    {"Marble", [](Buffers& b) { transform(b, [] { return add_marble_transform(kW, kH, 3.0, 43, 43); }); }},
    {"Offset", [](Buffers& b) { transform(b, [] { return add_offset_transform(kW, kH, 400, -300, 0); }); }},
    {"Pinch", [](Buffers& b) { transform(b, [] { return add_pinch_transform(kW, kH, 2000, 50, 0, 0); }); }},
    {"Ripple",
     [](Buffers& b) { transform(b, [] { return add_ripple_transform(kW, kH, 2000, 50, 50, 0, 0, 0); }); }},
    {"Spin", [](Buffers& b) { transform(b, [] { return add_spin_transform(kW, kH, 2000, 90, 0, 0); }); }},
    {"Spin Wave",
     [](Buffers& b) { transform(b, [] { return add_spin_wave_transform(kW, kH, 2000, 90, 50, 0, 0); }); }},
    {"Wave", [](Buffers& b) { transform(b, [] { return add_wave_transform(kW, kH, 10, 50, 0); }); }},
    {"Wow", [](Buffers& b) { transform(b, [] { return add_wow_transform(kW, kH, 2000, 0); }); }},
    {"Zig Zag", [](Buffers& b) { transform(b, [] { return add_zig_zag_transform(kW, kH, 10, 50, 0); }); }},
    {"Frosted Glass",
     [](Buffers& b) {
         // The one transform case that replaces the default mode 2, passing 0.
         transform(
             b, [] { return add_random_transform(kW, kH, 25); }, 0);
     }},
    {"Perspective", [](Buffers& b) { warp(b, kPerspective); }},
    {"Stretch", [](Buffers& b) { warp(b, kStretch); }},
};

void BM_Effect(benchmark::State& state) {
    const Case& c = kCases[state.range(0)];
    state.SetLabel(c.name);
    Buffers& b = buffers();
    for (auto _ : state) {
        c.run(b);
        // A case writes just one of the three outputs. Marking them all lets one loop serve every
        // case without the compiler dropping a result as unused.
        benchmark::DoNotOptimize(b.rgb_out.data());
        benchmark::DoNotOptimize(b.rgba_out.data());
        benchmark::DoNotOptimize(b.grey_out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}
// DenseRange includes its upper bound, hence the - 1. Taking the bound from the table registers a
// new case without further edits.
BENCHMARK(BM_Effect)->DenseRange(0, static_cast<int>(std::size(kCases)) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VEL_BENCH_WITH_VIPS

// Source positions as a two-band float index image for vips_mapim.
std::vector<float> index_from_transform(const std::function<bool()>& add) {
    // The map is built from the engine's own transform list, so it needs the same clearing around
    // it as transform() does.
    clear_all_transforms();
    add();
    std::vector<float> index(kPixels * 2);
    // One row of positions at a time, in double as map_positions delivers them. They are narrowed
    // to float when interleaved below.
    std::vector<double> xs(kW), ys(kW);
    for (int32_t y = 0; y < kH; ++y) {
        map_positions(y, kW, xs.data(), ys.data());
        float* row = &index[static_cast<std::size_t>(y) * kW * 2];
        for (int32_t x = 0; x < kW; ++x) {
            // The first band holds the source x and the second the source y, the order vips_mapim
            // reads.
            row[2 * x] = static_cast<float>(xs[x]);
            row[2 * x + 1] = static_cast<float>(ys[x]);
        }
    }
    clear_all_transforms();
    return index;
}

// The homography taking destination corners d onto source corners s, by
// Gaussian elimination on the eight unknowns (h33 = 1).
std::vector<float> index_from_quads(const QuadPoint (&s)[4], const QuadPoint (&d)[4]) {
    // Eight equations in eight unknowns, with the right-hand side in the ninth column.
    double a[8][9] = {};
    for (int32_t i = 0; i < 4; ++i) {
        const double x = d[i].x, y = d[i].y, u = s[i].x, v = s[i].y;
        // From u = (h0 x + h1 y + h2) / (h6 x + h7 y + 1): multiplying out and moving the h6 and
        // h7 terms to the left gives a linear equation. r2 does the same for v with h3 to h5. Each
        // corner adds one row of each kind.
        const double r1[9] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        const double r2[9] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
        std::memcpy(a[2 * i], r1, sizeof r1);
        std::memcpy(a[2 * i + 1], r2, sizeof r2);
    }
    for (int32_t c = 0; c < 8; ++c) {
        // The largest entry in the column becomes the pivot. This is needed for more than
        // accuracy: the first corner of kPerspective has x = 0, so row 0 starts with a zero and
        // dividing by it would fail. No three corners of a quad may lie on one line, or a pivot
        // stays zero.
        int32_t pivot = c;
        for (int32_t r = c + 1; r < 8; ++r)
            if ((a[r][c] < 0 ? -a[r][c] : a[r][c]) > (a[pivot][c] < 0 ? -a[pivot][c] : a[pivot][c]))
                pivot = r;
        for (int32_t k = 0; k < 9; ++k) std::swap(a[c][k], a[pivot][k]);
        // Clears the column above the pivot as well as below it. The matrix ends up diagonal, so
        // each unknown is one division and no back substitution is needed.
        for (int32_t r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = a[r][c] / a[c][c];
            // Starts at c because the pivot row already has zeros to the left of it.
            for (int32_t k = c; k < 9; ++k) a[r][k] -= f * a[c][k];
        }
    }
    double h[9];
    for (int32_t i = 0; i < 8; ++i) h[i] = a[i][8] / a[i][i];
    h[8] = 1.0;
    std::vector<float> index(kPixels * 2);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            // Dividing by w is what makes the map a perspective one. With kPerspective,
            // destination (800, 0) comes out as source (0, 0) and (3199, 0) as (3999, 0).
            const double w = h[6] * x + h[7] * y + h[8];
            float* p = &index[(static_cast<std::size_t>(y) * kW + x) * 2];
            p[0] = static_cast<float>((h[0] * x + h[1] * y + h[2]) / w);
            p[1] = static_cast<float>((h[3] * x + h[4] * y + h[5]) / w);
        }
    return index;
}

VipsImage* vips_source() {
    // Runs once. A failed start is remembered as a null pointer, so each later caller gets null
    // too and must check for it.
    static VipsImage* in = [] {
        if (VIPS_INIT("effects2_bench")) return static_cast<VipsImage*>(nullptr);
        vips_concurrency_set(1);
        // Without this, libvips could answer a repeated identical operation from its cache, and
        // later iterations would measure a lookup.
        vips_cache_set_max(0);
        Buffers& b = buffers();
        // The image refers to the pixels without copying them, so they must outlive it. The static
        // Buffers do.
        return vips_image_new_from_memory(b.rgba.data(), b.rgba.size(), kW, kH, 4, VIPS_FORMAT_UCHAR);
    }();
    return in;
}

// Runs `make` and writes the result out to memory, as the engine's kernels
// write theirs.
void vips_run(benchmark::State& state, const std::function<int(VipsImage*, VipsImage**)>& make) {
    VipsImage* in = vips_source();
    if (!in) {
        state.SkipWithError("libvips did not start");
        return;
    }
    for (auto _ : state) {
        VipsImage* out = nullptr;
        // A nonzero result means failure. The explicit return is needed because a range-based
        // benchmark loop does not end by itself after SkipWithError.
        if (make(in, &out)) {
            state.SkipWithError(vips_error_buffer());
            return;
        }
        std::size_t bytes = 0;
        // libvips builds a lazy pipeline; the pixels are computed here. Timing `make` alone would
        // measure next to nothing.
        void* mem = vips_image_write_to_memory(out, &bytes);
        benchmark::DoNotOptimize(mem);
        // The caller owns both the written memory and the image. Releasing them in each iteration
        // keeps memory flat at 48 MB per RGBA result.
        g_free(mem);
        g_object_unref(out);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPixels));
}

void vips_mapim_with(benchmark::State& state, const std::vector<float>& index) {
    VipsImage* in = vips_source();
    if (!in) return state.SkipWithError("libvips did not start");
    // Wraps the caller's vector without a copy, so `index` must stay alive until the map is
    // released. Both callers hold it in a static.
    VipsImage* map =
        vips_image_new_from_memory(index.data(), index.size() * sizeof(float), kW, kH, 2, VIPS_FORMAT_FLOAT);
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    vips_run(state, [&](VipsImage* src, VipsImage** out) {
        return vips_mapim(src, out, map, "interpolate", bilinear, nullptr);
    });
    // vips_run returns normally after an error too, so these references are dropped on either
    // path.
    g_object_unref(bilinear);
    g_object_unref(map);
}

void BM_SpinVipsMapim(benchmark::State& state) {
    // The library may call a benchmark function several times while it looks for an iteration
    // count. The static keeps the map from being rebuilt, and the arguments must match the Spin
    // case for a fair comparison.
    static const std::vector<float> index =
        index_from_transform([] { return add_spin_transform(kW, kH, 2000, 90, 0, 0); });
    state.SetLabel("Spin, libvips mapim");
    vips_mapim_with(state, index);
}
BENCHMARK(BM_SpinVipsMapim)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PerspectiveVipsMapim(benchmark::State& state) {
    // Same corners in the same order as in warp(), so the homography describes the warp of the
    // Perspective case.
    static const QuadPoint s[4] = {{0, kH - 1}, {0, 0}, {kW - 1, 0}, {kW - 1, kH - 1}};
    static const std::vector<float> index = index_from_quads(s, kPerspective);
    state.SetLabel("Perspective, libvips mapim");
    vips_mapim_with(state, index);
}
BENCHMARK(BM_PerspectiveVipsMapim)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StretchVipsAffine(benchmark::State& state) {
    state.SetLabel("Stretch, libvips affine");
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    // Limits the output to the full canvas. Otherwise the result would cover only the shrunken
    // picture and fewer pixels would be written than are counted.
    VipsArrayInt* area = vips_array_int_newv(4, 0, 0, kW, kH);
    // 80 % about the centre: the kStretch quad.
    const double sx = (kW - 1 - 800) / double(kW - 1), sy = (kH - 1 - 600) / double(kH - 1);
    vips_run(state, [&](VipsImage* src, VipsImage** out) {
        return vips_affine(src, out, sx, 0.0, 0.0, sy, "interpolate", bilinear, "oarea", area, "odx", 400.0,
                           "ody", 300.0, nullptr);
    });
    // A VipsArrayInt is a VipsArea and not a GObject, so it has its own release call.
    vips_area_unref(VIPS_AREA(area));
    g_object_unref(bilinear);
}
BENCHMARK(BM_StretchVipsAffine)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

}  // namespace

BENCHMARK_MAIN();
