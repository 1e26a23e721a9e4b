// Block compression for the whole-layer exchange: a plain zlib stream.
#include <zlib.h>

#include <climits>

#include "platform/imaging/kernels.h"

namespace vel::imaging {

std::size_t deflate_buffer(const uint8_t* input, std::size_t input_bytes, uint8_t* output,
                           std::size_t capacity, int32_t level) {
    if (!input || !output || capacity == 0) return 0;
    if (input_bytes > ULONG_MAX || capacity > ULONG_MAX) return 0;
    // zlib knows levels -1 (its default) to 9; anything else is taken as the default.
    if (level < Z_DEFAULT_COMPRESSION || level > Z_BEST_COMPRESSION) level = Z_DEFAULT_COMPRESSION;
    uLongf out_len = static_cast<uLongf>(capacity);
    if (compress2(output, &out_len, input, static_cast<uLong>(input_bytes), level) != Z_OK) return 0;
    return out_len;
}

std::size_t inflate_buffer(const uint8_t* input, std::size_t input_bytes, uint8_t* output,
                           std::size_t capacity) {
    if (!input || !output || capacity == 0 || input_bytes == 0) return 0;
    if (input_bytes > UINT_MAX || capacity > UINT_MAX) return 0;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return 0;
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = static_cast<uInt>(input_bytes);
    zs.next_out = output;
    zs.avail_out = static_cast<uInt>(capacity);
    const int rc = inflate(&zs, Z_FINISH);
    const std::size_t written = zs.total_out;
    inflateEnd(&zs);
    // A stream that is damaged, cut short or larger than the output fails.
    return rc == Z_STREAM_END ? written : 0;
}

}  // namespace vel::imaging
