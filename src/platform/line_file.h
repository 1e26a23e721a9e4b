// A text file written line by line with Windows line ends on every target:
// each line ends with CR LF, and a LF inside a line's text is written as CR LF
// too, as a Windows text-mode stream would write it, so both targets produce
// the same bytes.
#pragma once

#include <cstddef>

namespace vel::platform {

// The separator between a folder and a file name on this system.
#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

struct LineFile;

// Creates or truncates the file; null when it cannot be opened.
LineFile* open_line_file(const char* path);
// Writes `length` bytes of text and a line end. Write errors are ignored.
void write_line(LineFile* file, const char* text, std::size_t length);
void write_line(LineFile* file, const char* text);
void close_line_file(LineFile* file);

}  // namespace vel::platform
