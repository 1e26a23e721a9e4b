/*
 * Draws a bar that overwrites itself on one line. The constructor decides once whether to draw, so
 * set_quiet must be called before a Progress is made.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace host {
namespace {

bool quiet_ = false;

}  // namespace

void set_quiet(bool quiet) {
    quiet_ = quiet;
}

// A total of 0 becomes 1, so that update() never divides by zero.
Progress::Progress(std::string label, std::size_t total)
    : label_(std::move(label)), total_(total ? total : 1), drawing_(!quiet_ && ::isatty(2)) {
    update(0);
}

Progress::~Progress() {
    // The line is 48 characters longer than the label, so 60 blanks cover it.
    if (drawing_ && shown_ >= 0) std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size()) + 60, "");
}

void Progress::update(std::size_t done) {
    if (!drawing_) return;
    const int percent = static_cast<int>((done > total_ ? total_ : done) * 100 / total_);
    if (percent == shown_) return;
    shown_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled,
                 "########################################", kWidth - filled, "", percent);
    std::fflush(stderr);
}

}  // namespace host
