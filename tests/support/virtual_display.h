// A private X server (Xvfb) for the tests that need a display, and the other
// X11 clients they run beside the engine. The server picks a free display
// number itself and reports it through a pipe, so whatever display the tests
// were started under is never used; it is stopped with the object.
#pragma once

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace vel::test {

// Starts `argv` with its output thrown away; -1 when it cannot be started.
// Descriptors without close-on-exec stay open in the child.
inline pid_t spawn_quiet(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Ends a child started by spawn_quiet and reaps it.
inline void stop_child(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

class VirtualDisplay {
  public:
    // `screen` as Xvfb takes it (width x height x depth); `extra` are more
    // server options.
    explicit VirtualDisplay(const std::string& screen, const std::vector<std::string>& extra = {}) {
        // A server that ends before it reports a display is tried again.
        for (int attempt = 0; attempt < 3 && name_.empty(); ++attempt) {
            int fds[2];
            if (pipe(fds) != 0) return;
            fcntl(fds[0], F_SETFD, FD_CLOEXEC);
            std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]),
                                             "-screen",       "0",          screen,
                                             "-nolisten",     "tcp"};
            argv.insert(argv.end(), extra.begin(), extra.end());
            pid_ = spawn_quiet(argv);
            close(fds[1]);
            std::string number;
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            // The number ends with a newline once the server takes clients.
            while (pid_ > 0 && poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
            close(fds[0]);
            if (!number.empty() && c == '\n')
                name_ = ":" + number;
            else
                stop_child(pid_);
        }
    }
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool running() const { return pid_ > 0; }
    // ":N", or "" when no server could be started.
    const std::string& name() const { return name_; }
    void stop() { stop_child(pid_); }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace vel::test
#endif
