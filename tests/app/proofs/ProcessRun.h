// Runs the `vantrel` executable of this build as a child process: its output lines as they come, a
// kill at a chosen moment, and its exit. The proofs that need a real process (killed mid-write, two
// at once on one data folder) use it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace Proofs {

// The path is taken from the current directory, so the tests must run from the folder that holds
// `app`.
inline std::filesystem::path GameExecutable() { return std::filesystem::absolute("app/vantrel"); }

// Owns one child process and the read ends of its stdout and stderr pipes; the destructor kills a
// child that still runs, so copying is deleted.
class ProcessRun {
public:
    // `args` leaves out the program name, which the child adds itself. If exec fails, the child
    // exits with 127 and Wait returns that, while Started is still true.
    explicit ProcessRun(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            ::close(out[0]);
            ::close(err[0]);
            std::vector<std::string> all{GameExecutable().string()};
            all.insert(all.end(), args.begin(), args.end());
            // These pointers lead into the strings of `all`, so `all` must be complete before they
            // are taken.
            std::vector<char*> argv;
            for (auto& a : all) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        _out = out[0];
        _err = err[0];
        ::fcntl(_out, F_SETFL, O_NONBLOCK);
        ::fcntl(_err, F_SETFL, O_NONBLOCK);
    }
    ~ProcessRun() {
        if (_pid > 0 && !_exited) {
            ::kill(_pid, SIGKILL);
            Wait();
        }
        if (_out >= 0) ::close(_out);
        if (_err >= 0) ::close(_err);
    }
    ProcessRun(const ProcessRun&) = delete;
    ProcessRun& operator=(const ProcessRun&) = delete;

    bool Started() const { return _pid > 0; }

    // Reads what the child has written, for up to `ms` milliseconds.
    void Pump(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  until - std::chrono::steady_clock::now())
                                  .count();
            pollfd fds[2] = {{_out, POLLIN, 0}, {_err, POLLIN, 0}};
            // Once the time is up the timeout is 0, so one last poll still collects what is
            // already waiting.
            const int ready = ::poll(fds, 2, static_cast<int>(std::max<long long>(0, left)));
            if (ready > 0) {
                Drain(_out, _stdout);
                Drain(_err, _stderr);
            }
            if (left <= 0) return;
            // Both pipes have hung up and were drained above, so nothing more can come and the
            // remaining time is not spent.
            if (ready > 0 && (fds[0].revents & POLLHUP) && (fds[1].revents & POLLHUP)) return;
        }
    }
    void Kill() {
        if (_pid > 0 && !_exited) ::kill(_pid, SIGKILL);
    }
    // The exit code, or -signal when a signal ended it.
    int Wait() {
        // A child can be reaped once, so later calls return the kept result.
        if (_exited) return _status;
        int status = 0;
        ::waitpid(_pid, &status, 0);
        // Output written before the exit stays in the pipes and is still read here.
        Drain(_out, _stdout);
        Drain(_err, _stderr);
        _exited = true;
        // An exit code of 3 gives 3; SIGKILL, signal 9, gives -9.
        _status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return _status;
    }

    const std::string& Out() const { return _stdout; }
    const std::string& Err() const { return _stderr; }
    // Text after the last newline is left out, so a line cut short by a kill is not returned.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t nl; (nl = _stdout.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(_stdout.substr(start, nl - start));
        return lines;
    }

private:
    // Reads until end of file or, since the pipes are non-blocking, until nothing is waiting.
    static void Drain(int fd, std::string& into) {
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            into.append(buffer, static_cast<size_t>(n));
    }

    pid_t _pid = -1;
    int _out = -1, _err = -1;
    bool _exited = false;
    int _status = 0;
    std::string _stdout, _stderr;
};

}  // namespace Proofs
