// Shared plumbing of the codecs: whole-file input, bounded byte readers, an
// owned output file and little-/big-endian stores. Internal to the imaging
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/heap.h"
#include "platform/imaging/codecs.h"

namespace vel::imaging::detail {

// Reads a whole file; false when it cannot be opened or read, or is larger
// than `max_bytes`.
bool read_file(const char* path, HeapVector<uint8_t>& out, std::size_t max_bytes = std::size_t{1} << 31);

// A bounded view of a byte block: every read checks the remaining length, and
// a failed read leaves `ok` false from then on (reads return 0).
class ByteReader {
  public:
    ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }
    const uint8_t* here() const { return data_ + pos_; }
    bool seek(std::size_t p) {
        if (!ok_ || p > size_) return ok_ = false;
        pos_ = p;
        return true;
    }
    bool skip(std::size_t n) { return n <= remaining() ? seek(pos_ + n) : (ok_ = false); }
    uint8_t u8() {
        if (remaining() < 1) return fail();
        return data_[pos_++];
    }
    uint16_t le16() {
        if (remaining() < 2) return fail();
        const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t le32() {
        if (remaining() < 4) return fail();
        const uint32_t v =
            static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
            (static_cast<uint32_t>(data_[pos_ + 2]) << 16) | (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    uint16_t be16() {
        if (remaining() < 2) return fail();
        const uint16_t v = static_cast<uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
        pos_ += 2;
        return v;
    }
    uint32_t be32() {
        if (remaining() < 4) return fail();
        const uint32_t v =
            (static_cast<uint32_t>(data_[pos_]) << 24) | (static_cast<uint32_t>(data_[pos_ + 1]) << 16) |
            (static_cast<uint32_t>(data_[pos_ + 2]) << 8) | static_cast<uint32_t>(data_[pos_ + 3]);
        pos_ += 4;
        return v;
    }
    bool bytes(uint8_t* out, std::size_t n) {
        if (remaining() < n) return ok_ = false;
        if (n) std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }

  private:
    uint8_t fail() {
        ok_ = false;
        return 0;
    }
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// An output file that is closed on destruction; `close` reports whether
// everything reached the disk.
class OutFile {
  public:
    explicit OutFile(const char* path) : f_(path ? std::fopen(path, "wb") : nullptr) {}
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    ~OutFile() {
        if (f_) std::fclose(f_);
    }
    explicit operator bool() const { return f_ != nullptr; }
    std::FILE* get() { return f_; }
    bool write(const void* data, std::size_t n) {
        if (!f_ || !good_) return false;
        if (n && std::fwrite(data, 1, n, f_) != n) good_ = false;
        return good_;
    }
    bool put_le16(uint32_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
        return write(b, 2);
    }
    bool put_le32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                              static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
        return write(b, 4);
    }
    bool put_be16(uint32_t v) {
        const uint8_t b[2] = {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        return write(b, 2);
    }
    bool put_be32(uint32_t v) {
        const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                              static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
        return write(b, 4);
    }
    bool seek(long offset) { return f_ && good_ && std::fseek(f_, offset, SEEK_SET) == 0; }
    bool good() const { return f_ && good_; }
    bool close() {
        if (!f_) return false;
        const bool flushed = std::fclose(f_) == 0;
        f_ = nullptr;
        return good_ && flushed;
    }

  private:
    std::FILE* f_;
    bool good_ = true;
};

inline void store_le16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void store_le32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Checks shared by every writer: a picture with positive sides, pixels and a
// stride that holds a row.
inline bool valid_source(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t bpp) {
    return pixels && width > 0 && height > 0 && stride >= 0 &&
           static_cast<int64_t>(stride) >= static_cast<int64_t>(width) * bpp;
}

// Feeds a whole picture to a line writer in the order it writes (bottom row
// first for bottom-up formats) and finishes the file.
inline bool write_all_lines(LineWriter* writer, const uint8_t* pixels, int32_t height, int32_t stride) {
    if (!writer) return false;
    const bool bottom_up = writer->bottom_up();
    for (int32_t i = 0; i < height; ++i) {
        const int32_t y = bottom_up ? height - 1 - i : i;
        if (!writer->write_line(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride)))
            return false;
    }
    return writer->finish();
}

// Per-format codecs over a file already in memory. Each returns false on any
// damage and leaves `out` empty.
bool decode_png(const uint8_t* data, std::size_t size, Raster& out);
bool decode_jpeg(const uint8_t* data, std::size_t size, Raster& out);
bool decode_tiff(const uint8_t* data, std::size_t size, Raster& out);
bool decode_gif(const uint8_t* data, std::size_t size, Raster& out);
bool decode_bmp(const uint8_t* data, std::size_t size, Raster& out);
bool decode_pcx(const uint8_t* data, std::size_t size, Raster& out);
bool decode_psd(const uint8_t* data, std::size_t size, Raster& out);
bool decode_tga(const uint8_t* data, std::size_t size, Raster& out);
bool looks_like_tga(const uint8_t* data, std::size_t size);

bool info_png(const uint8_t* data, std::size_t size, ImageInfo& out);
bool info_jpeg(const uint8_t* data, std::size_t size, ImageInfo& out);
bool info_tiff(const uint8_t* data, std::size_t size, ImageInfo& out);
bool info_bmp(const uint8_t* data, std::size_t size, ImageInfo& out);
bool info_psd(const uint8_t* data, std::size_t size, ImageInfo& out);

}  // namespace vel::imaging::detail
