// A progress bar on standard error for long operations, drawn only when
// standard error is a terminal and the user did not ask for quiet.
#pragma once

#include <cstddef>
#include <string>

namespace host {

void set_quiet(bool quiet);

class Progress {
  public:
    Progress(std::string label, std::size_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    // Moves the bar to `done` of the total; redrawn only when it visibly moves.
    void update(std::size_t done);

  private:
    std::string label_;
    std::size_t total_;
    int shown_ = -1;
    bool drawing_;
};

}  // namespace host
