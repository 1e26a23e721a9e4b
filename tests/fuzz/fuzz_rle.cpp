// The run-length line decoders. The host's streams carry no length, so the
// input is terminated here with enough full records to finish any line; the
// decoders must then stop at the line's end, and what they decoded must encode
// and decode back to the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "velcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool grey = data[0] & 1;
    const int32_t count = 1 + ((data[1] | data[2] << 8) % 2048);
    data += 3;
    size -= 3;
    const std::size_t record = grey ? 2 : 5;
    // Whole records only, then the terminating ones.
    std::vector<uint8_t> stream(data, data + size - size % record);
    for (int32_t i = 0; i <= count / 255 + 1; ++i) {
        stream.push_back(255);
        stream.insert(stream.end(), record - 1, 0x7F);
    }
    // Exactly sized outputs, so that one pixel too many is an overrun.
    if (grey) {
        std::vector<uint16_t> line(static_cast<std::size_t>(count));
        VEL_RLEUncompressG8ToG16(stream.data(), line.data(), count);
        std::vector<uint8_t> packed(static_cast<std::size_t>(count) * 2);
        const int32_t n = VEL_RLECompressG16ToG8(line.data(), packed.data(), count);
        if (n <= 0 || static_cast<std::size_t>(n) > packed.size()) __builtin_trap();
        std::vector<uint16_t> again(static_cast<std::size_t>(count));
        VEL_RLEUncompressG8ToG16(packed.data(), again.data(), count);
        for (int32_t i = 0; i < count; ++i)
            if ((again[i] >> 8) != (line[i] >> 8)) __builtin_trap();
    } else {
        std::vector<uint16_t> line(static_cast<std::size_t>(count) * 4);
        uint16_t* end = VEL_RLEUncompressRGBA32ToRGBA64(stream.data(), line.data(), count);
        if (end != line.data() + line.size()) __builtin_trap();
        std::vector<uint8_t> packed(static_cast<std::size_t>(count) * 5);
        const int32_t n = VEL_RLECompressRGBA64ToRGBA32(line.data(), packed.data(), count);
        if (n <= 0 || static_cast<std::size_t>(n) > packed.size()) __builtin_trap();
        std::vector<uint16_t> again(line.size());
        VEL_RLEUncompressRGBA32ToRGBA64(packed.data(), again.data(), count);
        if (std::memcmp(again.data(), line.data(), line.size() * 2) != 0) __builtin_trap();
    }
    return 0;
}
