// Times whole processes side by side: each round runs every command once, in turn, and measures it from
// fork to exit (wall clock, and user + system CPU from wait4), with its output thrown away. Prints one
// JSON object: per command its median wall and CPU milliseconds and its largest resident set.
// A process that outlives --timeout-ms is killed and counts as failed.
// Usage: time_processes [--rounds N] [--warmup N] [--accept 0,1,3] [--timeout-ms MS] -- COMMAND ARGS...
//                       [-- COMMAND ARGS...]
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One child's measurements. If the fork or the wait fails, the times and memory stay zero and
// exitCode is -1.
struct Run {
    double wallMs = 0.0, cpuMs = 0.0;
    long maxRssKib = 0;
    int exitCode = 0;  // -signal when killed
    bool timedOut = false;
};

// Milliseconds on the monotonic clock, so a change of the system time can't distort a difference
// between two readings. A single value means nothing by itself.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// SIGCHLD stays blocked so the wait for a child can have a deadline (sigtimedwait) without polling.
Run RunOnce(const std::vector<std::string>& command, long timeoutMs) {
    // Borrows the strings' own storage, so command must outlive the exec. It is built before the
    // fork, and execv needs the closing null.
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    Run run;
    const double start = Now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // execv does no PATH search, so a command's first word must be a path to the program.
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers inherited
        // from the parent, which would otherwise run or flush twice.
        _exit(127);
    }
    // With no timeout this block is skipped and wait4 below simply blocks until the child ends.
    if (pid > 0 && timeoutMs > 0) {
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        const double deadline = start + static_cast<double>(timeoutMs);
        siginfo_t info{};
        // WNOWAIT leaves an ended child unreaped, so wait4 can still collect its status and usage.
        // A si_pid of 0 means it is still running.
        while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0) {
            const double left = deadline - Now();
            if (left <= 0.0) {
                kill(pid, SIGKILL);
                run.timedOut = true;
                break;
            }
            // Splits the remaining time into seconds and nanoseconds: 2500.5 ms gives 2 s and
            // 500500000 ns.
            timespec wait{static_cast<time_t>(left / 1e3), static_cast<long>(std::fmod(left, 1e3) * 1e6)};
            // The result doesn't matter, since the loop checks the child and the deadline again. A
            // child that ends just before this call leaves SIGCHLD pending, so the wait returns at
            // once.
            sigtimedwait(&child, nullptr, &wait);
        }
    }
    int status = 0;
    rusage usage{};
    // Also reaps a child killed at the deadline, so no zombie is left for the next run.
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) {
        run.exitCode = -1;
        return run;
    }
    run.wallMs = Now() - start;
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    run.maxRssKib = usage.ru_maxrss;
    // A child ended by SIGKILL gives -9, which can't be confused with a normal exit code of 0 to
    // 255.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

// Sorts its own copy. An even count averages the middle two: 1, 2, 3, 4 gives 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// Makes a JSON string by escaping quotes and backslashes and dropping control characters. The
// unsigned cast keeps UTF-8 bytes, which may be negative as plain char.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}

int Usage() {
    std::fprintf(
        stderr,
        "usage: time_processes [--rounds N] [--warmup N] [--accept 0,1,3] [--timeout-ms MS] -- COMMAND "
        "ARGS... "
        "[-- COMMAND ARGS...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 10, warmup = 1;
    long timeoutMs = 0;
    std::set<int> accepted{0};
    std::vector<std::vector<std::string>> commands;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            // From the first "--" on, each word belongs to the latest command, even one spelled
            // like an option here.
            commands.emplace_back();
        } else if (!commands.empty()) {
            commands.back().push_back(a);
        } else if ((a == "--rounds" || a == "--warmup" || a == "--accept" || a == "--timeout-ms") &&
                   i + 1 < argc) {
            const std::string value = argv[++i];
            if (a == "--timeout-ms") {
                timeoutMs = std::atol(value.c_str());
            } else if (a == "--accept") {
                // The list replaces the default, so 0 must be named again to stay accepted.
                accepted.clear();
                std::istringstream in(value);
                for (std::string code; std::getline(in, code, ',');) accepted.insert(std::atoi(code.c_str()));
            } else {
                (a == "--rounds" ? rounds : warmup) =
                    std::max(a == "--rounds" ? 1 : 0, std::atoi(value.c_str()));
            }
        } else {
            return Usage();
        }
    }
    if (commands.empty() || std::any_of(commands.begin(), commands.end(), [](auto& c) { return c.empty(); }))
        return Usage();
    sigset_t child;
    sigemptyset(&child);
    sigaddset(&child, SIGCHLD);
    // Must precede the first fork: an unblocked SIGCHLD is discarded by default, and sigtimedwait
    // would then sleep until the deadline.
    sigprocmask(SIG_BLOCK, &child, nullptr);
    std::vector<std::vector<Run>> runs(commands.size());
    for (int round = 0; round < warmup + rounds; ++round)
        for (size_t c = 0; c < commands.size(); ++c) {
            const Run run = RunOnce(commands[c], timeoutMs);
            // Successful warm-up runs are dropped, but a failed one is kept so the report shows
            // it.
            if (round >= warmup || run.timedOut || !accepted.count(run.exitCode)) runs[c].push_back(run);
        }
    std::printf("{\"rounds\": %d, \"commands\": [", rounds);
    for (size_t c = 0; c < commands.size(); ++c) {
        std::vector<double> wall, cpu;
        long rss = 0;
        // Holds finished JSON, either a bare null or a quoted reason. With several failures the
        // last one stays.
        std::string failed = "null";
        for (const Run& run : runs[c]) {
            wall.push_back(run.wallMs);
            cpu.push_back(run.cpuMs);
            rss = std::max(rss, run.maxRssKib);
            // Tested first, because a timed-out run normally also carries the kill signal as its
            // exit code.
            if (run.timedOut)
                failed = Quoted("timed out after " + std::to_string(timeoutMs) + " ms");
            else if (!accepted.count(run.exitCode))
                failed = Quoted(run.exitCode < 0 ? "killed by signal " + std::to_string(-run.exitCode)
                                                 : "exit code " + std::to_string(run.exitCode));
        }
        std::string words;
        for (const std::string& word : commands[c]) words += (words.empty() ? "" : ", ") + Quoted(word);
        std::printf(
            "%s\n {\"command\": [%s], \"wall_ms\": %.3f, \"cpu_ms\": %.3f, \"max_rss_kib\": %ld, "
            "\"failed\": %s}",
            c ? "," : "", words.c_str(), Median(wall), Median(cpu), rss, failed.c_str());
    }
    std::printf("]}\n");
    // Failed commands don't change the exit status; callers must read the "failed" fields.
    return 0;
}
