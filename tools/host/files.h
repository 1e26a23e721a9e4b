// Picture files for hosts: reading through the engine's import buffer and
// writing through its file writers, with what the engine's yes-or-no answers
// leave out: why a file could not be read or written, the file's own
// resolution, and warnings when a conversion loses depth or transparency.
// Output never leaves a partial file: pictures are written beside the target
// and renamed into place.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A failure with its cause, as one line ("cannot read 'x.png': no such file").
struct FileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, rows top down
    int32_t dpi = 0;            // the file's own horizontal resolution; 0 when it has none
    int32_t bits = 8;           // bits per channel as stored in the file
    bool has_alpha() const;     // any pixel not fully opaque
};

// Reads any picture the engine reads; throws FileError with the cause.
Picture read_picture(const std::string& path);

// Why the engine could not read `path`, as "cannot read 'x': cause".
std::string read_failure(const std::string& path);

// The file's own resolution in dots per inch, rounded; 0 when it has none or
// the format keeps none.
int32_t file_dpi(const std::string& path);

// The engine's writer name for an output path's extension (".jpeg" -> ".jpg",
// ".tiff" -> ".tif", lower case); "" when no writer takes it.
std::string writer_extension(const std::string& path);
// Whether that writer keeps alpha.
bool writer_keeps_alpha(const std::string& extension);

// Writes the picture by the path's extension, atomically; throws FileError
// with the cause. Warnings about lost depth or transparency are appended to
// `warnings` (one line each) when it is given.
void write_picture(const std::string& path, const Picture& picture,
                   std::vector<std::string>* warnings = nullptr);

}  // namespace host
