// Line files on the C runtime's streams, opened in binary mode so that the line
// ends written are exactly the ones below.
#include "platform/line_file.h"

#include <cstdio>
#include <cstring>

namespace vel::platform {

namespace {

// A line file is the stream itself, under its own name.
std::FILE* stream(LineFile* file) {
    return reinterpret_cast<std::FILE*>(file);
}

}  // namespace

LineFile* open_line_file(const char* path) {
    if (!path) return nullptr;
    return reinterpret_cast<LineFile*>(std::fopen(path, "wb"));
}

void write_line(LineFile* file, const char* text, std::size_t length) {
    if (!file) return;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != '\n') continue;
        std::fwrite(text + start, 1, i - start, stream(file));
        std::fwrite("\r\n", 1, 2, stream(file));
        start = i + 1;
    }
    if (length > start) std::fwrite(text + start, 1, length - start, stream(file));
    std::fwrite("\r\n", 1, 2, stream(file));
}

void write_line(LineFile* file, const char* text) {
    write_line(file, text ? text : "", text ? std::strlen(text) : 0);
}

void close_line_file(LineFile* file) {
    if (!file) return;
    std::fclose(stream(file));
}

}  // namespace vel::platform
