// vantrel-collect: the studio's side of the game's analytics. `serve` runs the collector the game
// posts to (tp2 and its GET pixel), storing each event once in SQLite or PostgreSQL; `report` turns
// what was stored into one HTML page; `forget` removes one install's events, or everything older than
// the days the studio keeps, for good.
#include <pthread.h>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CollectServer.h"
#include "EventStore.h"
#include "Report.h"

namespace {

constexpr const char* USAGE =
    "usage: vantrel-collect serve --port N (--db FILE | --postgres URL) [--host ADDR]\n"
    "                             [--refuse SHARE] [--lose-replies SHARE] [--retry-after S] [--seed N] "
    "[--quiet]\n"
    "       vantrel-collect report (--db FILE | --postgres URL) --out report.html\n"
    "       vantrel-collect forget (--db FILE | --postgres URL) (--install ID | --keep-days N)\n";

// One command line as Parse read it; the command decides which of the other fields matter. The
// port and the days are optional because 0 is a real value for both, so "not given" needs a state
// of its own, while an empty string means "not given" for the text fields.
struct Arguments {
    std::string command;
    std::optional<int> port;
    std::string db, postgres, out, install, host = "127.0.0.1";
    std::optional<int> keepDays;
    double refuse = 0.0, loseReplies = 0.0;
    int retryAfter = 1;
    unsigned seed = 0;
    bool quiet = false;
};

// Succeeds only when the whole text is a number: "80" passes and "80x" is refused, as is a number
// too large for T.
template <class T>
bool Number(const std::string& text, T& value) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            size_t used = 0;
            value = static_cast<T>(std::stod(text, &used));
            // stod stops quietly at the first character it cannot use: for "0.5x" it uses 3 of 4
            // characters, so the count has to be compared with the length.
            return used == text.size();
        } catch (...) {
            return false;
        }
    } else {
        // from_chars takes no leading blank or plus sign, and no minus sign when T is unsigned, so
        // "-1" is refused as a seed.
        auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        return r.ec == std::errc() && r.ptr == text.data() + text.size();
    }
}

// Stops at the first problem, with its message in `error`. A flag that belongs to another command
// falls through to the last branch and is reported as unknown for this one. When a flag is
// repeated the last value wins.
std::optional<Arguments> Parse(const std::vector<std::string>& args, std::string& error) {
    Arguments a;
    if (args.empty()) return error = "no command (serve or report)", std::nullopt;
    a.command = args[0];
    if (a.command != "serve" && a.command != "report" && a.command != "forget")
        return error = "unknown command '" + a.command + "'", std::nullopt;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // Takes the argument after the flag and moves `i` past it, so the loop does not read the
        // value as a flag. An empty value is refused here, which lets the checks after the loop
        // treat an empty field as a flag that was not given.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return error = "flag '" + flag + "' needs a value", false;
            into = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--quiet") {
            a.quiet = true;
        } else if (flag == "--db") {
            if (!value(a.db)) return std::nullopt;
        } else if (flag == "--postgres") {
            if (!value(a.postgres)) return std::nullopt;
        } else if (flag == "--out" && a.command == "report") {
            if (!value(a.out)) return std::nullopt;
        } else if (flag == "--install" && a.command == "forget") {
            if (!value(a.install)) return std::nullopt;
        } else if (flag == "--keep-days" && a.command == "forget") {
            int days = -1;
            // The tests run left to right, so Number sees only a value that was there. The upper
            // limit of 100000 days is 8.64e12 milliseconds, which fits easily in the 64-bit sum
            // Forget makes of it.
            if (!value(v) || !Number(v, days) || days < 0 || days > 100000)
                return error = "flag '--keep-days' needs a number of days", std::nullopt;
            a.keepDays = days;
        } else if (flag == "--host" && a.command == "serve") {
            if (!value(a.host)) return std::nullopt;
        } else if (flag == "--port" && a.command == "serve") {
            int port = -1;
            if (!value(v) || !Number(v, port) || port < 0 || port > 65535)
                return error = "flag '--port' needs a port number (0 for any free port)", std::nullopt;
            a.port = port;
        } else if ((flag == "--refuse" || flag == "--lose-replies") && a.command == "serve") {
            double share = -1;
            if (!value(v) || !Number(v, share) || share < 0.0 || share > 1.0)
                return error = "flag '" + flag + "' needs a share between 0 and 1", std::nullopt;
            (flag == "--refuse" ? a.refuse : a.loseReplies) = share;
        } else if (flag == "--retry-after" && a.command == "serve") {
            if (!value(v) || !Number(v, a.retryAfter) || a.retryAfter < 0)
                return error = "flag '--retry-after' needs seconds", std::nullopt;
        } else if (flag == "--seed" && a.command == "serve") {
            if (!value(v) || !Number(v, a.seed)) return error = "flag '--seed' needs a number", std::nullopt;
        } else {
            return error = "unknown flag '" + flag + "' for " + a.command, std::nullopt;
        }
    }
    if (a.db.empty() && a.postgres.empty()) return error = "give --db FILE or --postgres URL", std::nullopt;
    if (a.command == "serve" && !a.port) return error = "serve needs --port N", std::nullopt;
    if (a.command == "report" && a.out.empty()) return error = "report needs --out FILE", std::nullopt;
    // Exactly one of the two must be given. With neither, both sides are true; with both, both
    // sides are false; either way they are equal and the command is refused.
    if (a.command == "forget" && a.install.empty() == !a.keepDays)
        return error = "forget needs --install ID or --keep-days N", std::nullopt;
    return a;
}

// PostgreSQL wins when both stores are named. Returns null with `error` set on failure, which each
// command tests before it uses the store.
std::unique_ptr<Collect::EventStore> OpenStore(const Arguments& a, std::string& error) {
    if (!a.postgres.empty()) return Collect::OpenPostgresStore(a.postgres, error);
    return Collect::OpenSqliteStore(a.db, error, a.command == "serve" ? 64 : 8);
}

// The most memory this process has held, in MB (0 where the system does not say).
double PeakMemoryMb() {
    // On Linux the VmHWM line holds the peak resident size in kB. The 6 skips the label, atof
    // passes the blanks and stops at the unit, so 204800 kB comes out as 200 MB.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0.0;
}

// Runs until a signal arrives or the socket fails. The signals are blocked first, then the store
// is opened and the port bound, and only then does the waiter thread start, so both early returns
// leave no thread to join.
int Serve(const Arguments& a) {
    // SIGINT and SIGTERM end the server cleanly; every thread the server starts inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This has to come before anything that may start a thread: a thread without the mask could be
    // handed the signal, and its default action would end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Without this, writing to a connection the client has closed would kill the process instead
    // of failing that one write.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto store = OpenStore(a, error);
    if (!store) {
        std::cerr << "vantrel-collect: " << error << "\n";
        return 1;
    }
    Collect::ServerOptions options;
    options.Host = a.host;
    options.Port = *a.port;
    options.Refuse = a.refuse;
    options.LoseReplies = a.loseReplies;
    options.RetryAfterSeconds = a.retryAfter;
    options.Seed = a.seed;
    options.Quiet = a.quiet;
    Collect::CollectServer server(*store, options);
    if (!server.Bind(error)) {
        std::cerr << "vantrel-collect: " << error << "\n";
        return 1;
    }
    // The port is asked of the server after Bind, because --port 0 leaves the choice to the
    // system. The flush lets a script that reads this line through a pipe see it at once.
    std::cout << "vantrel-collect: listening on http://" << a.host << ":" << server.Port() << std::endl;
    // A blocked signal stays pending until sigwait takes it, so one that arrives during start-up
    // is not lost. The thread uses `signals` and `server` by reference, so it must be joined
    // before they go out of scope.
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&signals, &sig);
        server.Stop();
    });
    server.Serve();
    // Serve also returns when the socket fails: wake the waiter so it can be joined.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    const auto& c = server.Counters();
    if (!a.quiet)
        std::cout << "vantrel-collect: " << c.Requests << " requests, " << c.Refused << " refused, "
                  << c.Stored << " events stored, " << c.Duplicates << " duplicates, " << c.Bad
                  << " refused events" << std::endl;
    return 0;
}

// The time printed at the end covers opening the store, building the report and writing the page.
int Report(const Arguments& a) {
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    auto store = OpenStore(a, error);
    if (!store) {
        std::cerr << "vantrel-collect: " << error << "\n";
        return 1;
    }
    const Collect::ReportData data = Collect::BuildReport(*store);
    // Opening empties the file, so it waits until BuildReport is done; an earlier report stays in
    // place while the store is read.
    std::ofstream out(a.out, std::ios::binary | std::ios::trunc);
    out << Collect::RenderReportHtml(data);
    out.close();
    // Tested after close, since the last buffered bytes are written there. One test covers a
    // failed open, a failed write and a full disk.
    if (!out) {
        std::cerr << "vantrel-collect: cannot write '" << a.out << "'\n";
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("vantrel-collect: %zu level(s), %llu player(s) in %s (%.1f s, peak memory %.0f MB)\n",
                data.Levels.size(), static_cast<unsigned long long>(data.Players), a.out.c_str(), seconds,
                PeakMemoryMb());
    return 0;
}

int Forget(const Arguments& a) {
    std::string error;
    auto store = OpenStore(a, error);
    if (!store) {
        std::cerr << "vantrel-collect: " << error << "\n";
        return 1;
    }
    std::uint64_t removed = 0;
    bool ok;
    if (a.keepDays) {
        using namespace std::chrono;
        const std::int64_t now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        // The cut-off is a time in milliseconds since 1970. The days are widened before the
        // product, because 30 days are already 2,592,000,000 ms, more than a 32-bit int holds.
        // Keeping 0 days puts the cut-off at the present moment.
        ok = store->Expire(now - static_cast<std::int64_t>(*a.keepDays) * 86'400'000, removed, error);
    } else {
        ok = store->Forget(a.install, removed, error);
    }
    if (!ok) {
        std::cerr << "vantrel-collect: cannot remove: " << error << "\n";
        return 1;
    }
    std::cout << "vantrel-collect: " << removed << " row(s) removed\n";
    return 0;
}

}  // namespace

// Exit status 0 means done or help shown, 1 that the command failed at its work, and 2 that the
// command line was wrong.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << USAGE;
        return 0;
    }
    std::string error;
    auto a = Parse(args, error);
    if (!a) {
        std::cerr << "vantrel-collect: " << error << "\n" << USAGE;
        return 2;
    }
    if (a->command == "serve") return Serve(*a);
    if (a->command == "forget") return Forget(*a);
    // Parse lets only three commands through, so what is left here is `report`.
    return Report(*a);
}
