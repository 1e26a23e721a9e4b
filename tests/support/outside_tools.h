// Running the independent programs some tests check the engine against
// (ffprobe, pdfinfo, scanimage, xclip ...). Windows builds run without them.
#pragma once

#include <cstdio>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace vel::test {

// True when /usr/bin/`name` can be run.
inline bool have_tool(const std::string& name) {
#if defined(_WIN32)
    (void)name;
    return false;
#else
    return access(("/usr/bin/" + name).c_str(), X_OK) == 0;
#endif
}

// What `command` prints on standard output; "" when it cannot be run.
inline std::string output_of(const std::string& command) {
#if defined(_WIN32)
    (void)command;
    return {};
#else
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
#endif
}

}  // namespace vel::test
