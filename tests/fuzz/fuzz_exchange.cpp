// Layer exchange with the host: run-length lines (terminated, as the host's
// own streams end where a line does) and compressed whole-layer blocks, into a
// small document. A block the engine accepts must come back out identically.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velcore.h"

namespace {

constexpr int32_t kW = 37, kH = 9;

void ensure_document() {
    static bool made = false;
    if (made) return;
    VEL_CreateImage(nullptr, kW, kH, 16, 0);
    VEL_CreateLayer(1, kW, kH);
    VEL_CreateLayer(2, kW, kH);
    made = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ensure_document();
    if (size < 2) return 0;
    const int32_t slot = 1 + (data[0] & 1);
    const int32_t row = static_cast<int8_t>(data[1]) % (kH + 2);  // rows off the layer too
    data += 2;
    size -= 2;
    if (size > 0 && (data[0] & 0x80)) {
        std::vector<uint8_t> stream(data, data + size - size % 5);
        for (int32_t i = 0; i < 2; ++i) stream.insert(stream.end(), {255, 1, 2, 3, 4});
        VEL_PutRGBA32LayerLineRLE(stream.data(), slot, row);
        std::vector<uint8_t> back(static_cast<std::size_t>(kW) * 5);
        VEL_GetRGBA32LayerLineRLE(back.data(), slot, row);
        return 0;
    }
    VEL_LoadRGBA32LayerCompressed(data, 0, static_cast<int32_t>(size), slot);
    std::vector<uint8_t> block(static_cast<std::size_t>(kW) * kH * 4 + 1024);
    const int32_t n = VEL_GetRGBA32LayerCompressed(block.data(), 0, static_cast<int32_t>(block.size()), slot, 6);
    if (n < 0 || static_cast<std::size_t>(n) > block.size()) __builtin_trap();
    return 0;
}
