/*
 * Moves pictures between files and memory through the engine, and parses file headers itself for
 * resolution and bit depth. A read passes check_readable, then the engine's import buffer, then
 * facts_of, which opens the file a second time; a refused read ends in read_failure. A write
 * passes write_problem, goes to a temporary file and is renamed over the target. Where no
 * resolution is found, dpi stays 0.
 */
#include "files.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "velcore.h"

namespace host {
namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// Returns at most `bytes` bytes, cut to what fread delivered, so callers must check the size
// before indexing. A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<uint8_t> head_of(const std::string& path, std::size_t bytes) {
    std::vector<uint8_t> data(bytes);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    data.resize(std::fread(data.data(), 1, bytes, f));
    std::fclose(f);
    return data;
}

uint32_t be16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}
uint32_t be32(const uint8_t* p) {
    return be16(p) << 16 | be16(p + 2);
}
uint32_t le16(const uint8_t* p) {
    return static_cast<uint32_t>(p[1]) << 8 | p[0];
}
uint32_t le32(const uint8_t* p) {
    return le16(p + 2) << 16 | le16(p);
}

// The format's name by the first bytes, for messages.
const char* format_name(const std::vector<uint8_t>& h) {
    // The length is passed separately because the TIFF marks contain a zero byte, where a string
    // comparison would stop.
    auto starts = [&](const char* magic, std::size_t n) {
        return h.size() >= n && std::memcmp(h.data(), magic, n) == 0;
    };
    if (starts("\x89PNG", 4)) return "PNG";
    if (starts("\xFF\xD8", 2)) return "JPEG";
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return "TIFF";
    if (starts("GIF8", 4)) return "GIF";
    if (starts("BM", 2)) return "BMP";
    if (starts("8BPS", 4)) return "PSD";
    if (!h.empty() && h[0] == 0x0A) return "PCX";
    return nullptr;
}

// Reads the TIFF tags this file needs: resolution, its unit, and the depth.
struct TiffFacts {
    double xres = 0;
    uint32_t unit = 2;
    uint32_t bits = 8;
};

// Walks the first image directory only. An offset past the loaded bytes reads as 0, so a directory
// lying beyond them has an entry count of 0 and leaves `out` at its defaults.
bool tiff_facts(const std::vector<uint8_t>& d, TiffFacts& out) {
    if (d.size() < 8) return false;
    const bool little = d[0] == 'I';
    auto u16 = [&](std::size_t at) -> uint32_t {
        return at + 2 <= d.size() ? (little ? le16(&d[at]) : be16(&d[at])) : 0;
    };
    auto u32 = [&](std::size_t at) -> uint32_t {
        return at + 4 <= d.size() ? (little ? le32(&d[at]) : be32(&d[at])) : 0;
    };
    const std::size_t ifd = u32(4);
    const uint32_t count = u16(ifd);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries of 12 bytes follow a 2-byte count: tag, type, value count, then at byte 8 the
        // value or its offset.
        const std::size_t e = ifd + 2 + i * 12;
        if (e + 12 > d.size()) break;
        const uint32_t tag = u16(e), type = u16(e + 2);
        if (tag == 282 && type == 5) {  // XResolution, a rational
            const std::size_t at = u32(e + 8);
            const uint32_t den = u32(at + 4);
            if (den) out.xres = static_cast<double>(u32(at)) / den;
        } else if (tag == 296) {
            out.unit = u16(e + 8);
        } else if (tag == 258) {
            // One depth for all samples, or the first of several.
            out.bits = u32(e + 4) == 1 ? u16(e + 8) : u16(u32(e + 8));
        }
    }
    return true;
}

// Gives 0, meaning no resolution, for NaN and for values of 0 or less or from 1e6 up, which also
// keeps the result inside int32_t. A PNG with 11811 pixels per metre gives 11811 * 0.0254 =
// 299.9994, so 300.
int32_t rounded(double v) {
    return v > 0 && v < 1e6 ? static_cast<int32_t>(std::lround(v)) : 0;
}

struct FileFacts {
    int32_t dpi = 0;
    int32_t bits = 8;
};

// Looks at the first 1 MiB only, so a resolution stored further in comes back as 0. GIF and PCX
// are recognised but have no branch here, so like an unknown format they return the defaults.
FileFacts facts_of(const std::string& path) {
    FileFacts f;
    const std::vector<uint8_t> d = head_of(path, 1 << 20);
    const char* format = format_name(d);
    if (!format) return f;
    const std::string name = format;
    if (name == "PNG") {
        if (d.size() > 24) f.bits = d[24];
        for (std::size_t at = 8; at + 8 <= d.size();) {
            const uint32_t length = be32(&d[at]);
            // The unit byte follows the x and y densities, at +16. 1 means per metre; with 0 the
            // numbers give only a pixel aspect ratio and are ignored.
            if (std::memcmp(&d[at + 4], "pHYs", 4) == 0 && at + 17 <= d.size() && d[at + 16] == 1)
                f.dpi = rounded(be32(&d[at + 8]) * 0.0254);
            // PNG puts pHYs before the first IDAT, so the pixel data need not be walked.
            if (std::memcmp(&d[at + 4], "IDAT", 4) == 0) break;
            at += 12 + static_cast<std::size_t>(length);
        }
    } else if (name == "JPEG") {
        // Only a file whose first segment is JFIF is read; one that starts with another segment,
        // such as Exif, gives 0.
        if (d.size() > 18 && std::memcmp(&d[6], "JFIF", 4) == 0) {
            const uint32_t unit = d[13], x = be16(&d[14]);
            // Unit 1 is dots per inch, 2 is dots per centimetre: 118 * 2.54 = 299.72, so 300.
            f.dpi = unit == 1 ? static_cast<int32_t>(x) : unit == 2 ? rounded(x * 2.54) : 0;
        }
    } else if (name == "TIFF") {
        TiffFacts t;
        if (tiff_facts(d, t)) {
            f.dpi = t.unit == 3 ? rounded(t.xres * 2.54) : t.unit == 2 ? rounded(t.xres) : 0;
            f.bits = static_cast<int32_t>(t.bits);
        }
    } else if (name == "BMP") {
        // The field is signed; the cast keeps a negative value negative, so that rounded() turns
        // it into 0.
        if (d.size() >= 46) f.dpi = rounded(static_cast<int32_t>(le32(&d[38])) * 0.0254);
    } else if (name == "PSD") {
        if (d.size() >= 26) f.bits = static_cast<int32_t>(be16(&d[22]));
        if (d.size() >= 30) {
            std::size_t at = 26 + 4 + be32(&d[26]);  // past the colour mode data
            if (at + 4 <= d.size()) {
                const std::size_t end = at + 4 + be32(&d[at]);
                at += 4;
                while (at + 12 <= end && at + 12 <= d.size() && std::memcmp(&d[at], "8BIM", 4) == 0) {
                    const uint32_t id = be16(&d[at + 4]);
                    const uint32_t name_length = d[at + 6];
                    // The name is a length byte plus its characters, padded to an even total:
                    // length 0 takes (0 + 2) & ~1 = 2 bytes, length 3 takes 4 and length 4 takes
                    // 6.
                    std::size_t p = at + 6 + ((name_length + 2) & ~1u);
                    if (p + 4 > d.size()) break;
                    const uint32_t size = be32(&d[p]);
                    p += 4;
                    if (id == 0x03ED && p + 10 <= d.size()) {
                        // 16.16 fixed point: 0x012C0000 / 65536 = 300.
                        const double x = be32(&d[p]) / 65536.0;
                        f.dpi = be16(&d[p + 4]) == 2 ? rounded(x * 2.54) : rounded(x);
                        break;
                    }
                    // Data of odd size is followed by one padding byte that `size` does not count.
                    at = p + size + (size & 1);
                }
            }
        }
    }
    return f;
}

// Why a path cannot be read, before the engine is asked.
void check_readable(const std::string& path) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) throw FileError("cannot read " + quoted(path) + ": no such file");
    if (fs::is_directory(st)) throw FileError("cannot read " + quoted(path) + ": it is a folder");
    if (::access(path.c_str(), R_OK) != 0)
        throw FileError("cannot read " + quoted(path) + ": " + std::strerror(errno));
    if (fs::file_size(path, ec) == 0) throw FileError("cannot read " + quoted(path) + ": the file is empty");
}

// Why a path cannot be written, after the engine refused or before.
std::string write_problem(const std::string& path) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    if (!fs::exists(folder, ec)) return "the folder " + quoted(folder.string()) + " does not exist";
    if (!fs::is_directory(folder, ec)) return quoted(folder.string()) + " is not a folder";
    if (fs::is_directory(target, ec)) return "it is a folder";
    if (::access(folder.c_str(), W_OK) != 0)
        return "the folder " + quoted(folder.string()) + " is not writable";
    // A rename needs write permission on the folder only, so without this test a read-only target
    // would be replaced.
    if (fs::exists(target, ec) && ::access(path.c_str(), W_OK) != 0) return "the file is read-only";
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) == 0 && vfs.f_bavail == 0) return "the disk is full";
    return {};
}

}  // namespace

bool Picture::has_alpha() const {
    for (std::size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return true;
    return false;
}

// Runs check_readable again and returns its message. If that passes, the cause is inferred from
// the first 16 bytes: a known mark means the engine refused the contents, no known mark that the
// format is to blame.
std::string read_failure(const std::string& path) {
    try {
        check_readable(path);
    } catch (const FileError& e) {
        return e.what();
    }
    const char* format = format_name(head_of(path, 16));
    if (!format) return "cannot read " + quoted(path) + ": not a picture in a known format";
    return "cannot read " + quoted(path) + ": a damaged or truncated " + format +
           " file, or larger than 65535 pixels a side or 2^28 pixels in all";
}

Picture read_picture(const std::string& path) {
    check_readable(path);
    if (!VEL_ReadFromFile(path.c_str())) {
        // The import buffer is released on the failure path too, before the exception leaves.
        VEL_DeleteNewRGBA();
        throw FileError(read_failure(path));
    }
    Picture p;
    p.width = VEL_GetNewRGBAWidth();
    p.height = VEL_GetNewRGBAHeight();
    p.rgba.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 4);
    VEL_GetNewRGBA32(p.rgba.data());
    VEL_DeleteNewRGBA();
    const FileFacts f = facts_of(path);
    p.dpi = f.dpi;
    p.bits = f.bits;
    return p;
}

int32_t file_dpi(const std::string& path) {
    return facts_of(path).dpi;
}

std::string writer_extension(const std::string& path) {
    const fs::path p(path);
    std::string ext = lower(p.extension().string());
    if (ext == ".jpeg") ext = ".jpg";
    if (ext == ".tiff") ext = ".tif";
    for (const char* known : {".png", ".jpg", ".tif", ".bmp", ".gif", ".pcx", ".psd", ".tga", ".emf", ".wmf"})
        if (ext == known) return ext;
    return {};
}

bool writer_keeps_alpha(const std::string& extension) {
    return extension == ".png" || extension == ".tga" || extension == ".tif";
}

// `picture.rgba` must hold width * height * 4 bytes. Warnings are appended before the write
// starts, so they stay in the list even if it then throws.
void write_picture(const std::string& path, const Picture& picture, std::vector<std::string>* warnings) {
    const std::string ext = writer_extension(path);
    if (ext.empty())
        throw FileError(
            "cannot write " + quoted(path) +
            ": unknown extension (use .png, .jpg, .jpeg, .tif, .tiff, .bmp, .gif, .pcx, .psd, .tga)");
    const std::string problem = write_problem(path);
    if (!problem.empty()) throw FileError("cannot write " + quoted(path) + ": " + problem);
    if (warnings) {
        if (picture.bits > 8)
            warnings->push_back(quoted(path) + ": " + std::to_string(picture.bits) +
                                "-bit channels are written with 8 bits");
        if (!writer_keeps_alpha(ext) && picture.has_alpha())
            warnings->push_back(quoted(path) + ": " + ext.substr(1) +
                                " keeps no transparency; the colours are written without it");
    }
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Lying in the target's folder keeps the rename within one directory, where it replaces the
    // target in one step; the process id keeps two processes from sharing a name. The name does
    // not end in the picture's extension, so `ext` goes to the writer separately.
    const fs::path temp =
        folder / ("." + target.filename().string() + ".velcore-" + std::to_string(::getpid()));
    const int32_t w = picture.width, h = picture.height;
    bool ok = false;
    if (writer_keeps_alpha(ext)) {
        ok = VEL_WriteToFileRGBA32(picture.rgba.data(), w, h, temp.c_str(), ext.c_str(), picture.dpi) != 0;
    } else {
        std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
        // Alpha is dropped, not blended: a pixel 200, 0, 0, 128 is written as 200, 0, 0.
        for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i)
            std::memcpy(&rgb[i * 3], &picture.rgba[i * 4], 3);
        ok = VEL_WriteToFileRGB24(rgb.data(), w, h, temp.c_str(), ext.c_str(), picture.dpi) != 0;
    }
    std::error_code ec;
    if (ok) {
        fs::rename(temp, target, ec);
        if (!ec) return;
    }
    // Reached when the writer or the rename failed. The checks run again because the folder or
    // disk may have changed since the first look.
    fs::remove(temp, ec);
    const std::string cause = write_problem(path);
    throw FileError("cannot write " + quoted(path) + ": " + (cause.empty() ? "the writer failed" : cause));
}

}  // namespace host
