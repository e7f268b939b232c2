// A throwaway PostgreSQL server for one test: initdb into a temporary folder, pg_ctl on 127.0.0.1 at
// a free port, stopped and removed afterwards. The server refuses to run as root, so as root it
// runs as the system's "postgres" user. Available() is false (with the reason) when the server
// programs are not installed.
#pragma once
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace TestSupport {

// The constructor does the whole start-up and gives up at the first step that fails, leaving a
// reason and _running false. The destructor undoes only the stages that were reached, so a test
// can construct one, check Available() and skip with Reason(). Port() and Url() are meaningful
// only while Available() is true.
class PostgresServer {
public:
    PostgresServer() {
        _bin = FindBin();
        if (_bin.empty()) {
            _reason = "the PostgreSQL server programs (initdb, pg_ctl) are not installed";
            return;
        }
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer;
        // afterwards pattern holds the real path.
        std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-pg-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            _reason = "cannot make a temporary folder";
            return;
        }
        // Set only once the folder exists, because the destructor deletes _dir whenever it is not
        // empty.
        _dir = pattern;
        // mkdtemp makes a folder that only its owner can enter, so as root it must be handed to
        // the user the server will run as before initdb writes there. For other users _runAs stays
        // empty and the commands run directly.
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("postgres");
            if (!user) {
                _reason = "running as root and there is no 'postgres' user to run the server as";
                return;
            }
            _runAs = "runuser -u postgres -- ";
            if (::chown(_dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
                _reason = "cannot hand the temporary folder to the 'postgres' user";
                return;
            }
        }
        _port = FreePort();
        const std::string data = (_dir / "data").string();
        // Paths are in single quotes for the shell. Trust authentication and the user vantrel
        // match Url(), which carries no password.
        if (!Run(_runAs + "'" + (_bin / "initdb").string() + "' -D '" + data +
                 "' -A trust -U vantrel --no-sync --no-instructions >'" + (_dir / "initdb.log").string() +
                 "' 2>&1")) {
            _reason = "initdb failed (see " + (_dir / "initdb.log").string() + ")";
            return;
        }
        // The text after -o goes to the server itself: -k puts its Unix socket in the temporary
        // folder rather than the system default, and fsync is off because the data is thrown away.
        // With -w the command returns once the server is ready, so tests can connect straight
        // after construction.
        if (!Run(_runAs + "'" + (_bin / "pg_ctl").string() + "' -D '" + data + "' -o \"-k '" + _dir.string() +
                 "' -p " + std::to_string(_port) + " -c listen_addresses=127.0.0.1 -c fsync=off\" -l '" +
                 (_dir / "server.log").string() + "' -w start >/dev/null 2>&1")) {
            _reason = "pg_ctl could not start the server (see " + (_dir / "server.log").string() + ")";
            return;
        }
        _running = true;
    }

    ~PostgresServer() {
        // Fast mode disconnects remaining clients instead of waiting for them, and -w holds until
        // shutdown is complete, so the data folder is no longer in use when it is deleted below.
        if (_running)
            Run(_runAs + "'" + (_bin / "pg_ctl").string() + "' -D '" + (_dir / "data").string() +
                "' -m fast -w stop >/dev/null 2>&1");
        if (!_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(_dir, ec);
        }
    }
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool Available() const { return _running; }
    const std::string& Reason() const { return _reason; }
    int Port() const { return _port; }
    std::string Url() const {
        return "postgresql://vantrel@127.0.0.1:" + std::to_string(_port) + "/postgres";
    }

private:
    // Asks pg_config first, then looks through the versioned folders under /usr/lib/postgresql. An
    // empty path means that neither gave a folder holding initdb.
    static std::filesystem::path FindBin() {
        std::array<char, 512> line{};
        if (FILE* p = ::popen("pg_config --bindir 2>/dev/null", "r")) {
            std::string out;
            while (std::fgets(line.data(), line.size(), p)) out += line.data();
            ::pclose(p);
            while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
            // pg_config can be present with only the client development files, so its answer
            // counts only if initdb is really there.
            if (!out.empty() && std::filesystem::exists(std::filesystem::path(out) / "initdb")) return out;
        }
        std::error_code ec;
        // With the error_code form a missing folder gives an empty loop, not an exception.
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (std::filesystem::exists(entry.path() / "bin" / "initdb")) return entry.path() / "bin";
        return {};
    }
    // Binding to port 0 makes the kernel pick an unused port, which getsockname then reads back.
    // The socket is closed again because the server has to bind that port itself. Returns 0 if
    // binding or the lookup fails.
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof(addr);
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        return port;
    }
    // True only when the shell command exits with status 0.
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

    std::filesystem::path _bin, _dir;
    std::string _runAs, _reason;
    int _port = 0;
    bool _running = false;
};

}  // namespace TestSupport
