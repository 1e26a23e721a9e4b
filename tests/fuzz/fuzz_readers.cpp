// Every image reader, chosen by content as the engine chooses: a hostile file
// may be refused but must never be read or written out of bounds.
#include <cstddef>
#include <cstdint>

#include "platform/imaging/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    vel::imaging::Raster out;
    if (vel::imaging::decode_image_rgba(data, size, out)) {
        // The first and last rows, so a short allocation shows; a small file
        // may rightly decode to a very large picture, which is not walked
        // whole.
        volatile uint32_t sum = 0;
        for (int32_t y : {0, out.height - 1})
            for (int32_t x = 0; x < out.width * 4; ++x) sum = sum + out.row(y)[x];
    }
    return 0;
}
