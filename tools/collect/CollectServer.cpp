#include "CollectServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <mutex>
#include <random>

#include "EventStore.h"
#include "TrackerEvents.h"

namespace Collect {

namespace {
// A transparent 1x1 GIF, the pixel's answer.
constexpr unsigned char PIXEL[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04,
                                   0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01,
                                   0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x44, 0x00, 0x3b};
constexpr size_t MAX_BODY = 1024 * 1024;
}  // namespace

struct CollectServer::Impl {
    httplib::Server server;
    std::mutex randomMutex;
    std::mt19937 random;

    double Draw() {
        std::lock_guard lock(randomMutex);
        return std::uniform_real_distribution<double>(0.0, 1.0)(random);
    }
};

CollectServer::CollectServer(EventStore& store, ServerOptions options)
    : _impl(std::make_unique<Impl>()), _store(store), _options(std::move(options)) {
    _impl->random.seed(_options.Seed ? _options.Seed : std::random_device{}());
    auto& server = _impl->server;
    server.set_payload_max_length(MAX_BODY);
    server.set_keep_alive_max_count(1000);
    // Answers are small: without this, Nagle holds each one back for the peer's delayed ACK.
    server.set_tcp_nodelay(true);

    // Pages on another origin post with a JSON content type, which the browser asks about first.
    auto allowOrigin = [](const httplib::Request& req, httplib::Response& res) {
        const std::string origin = req.get_header_value("Origin");
        if (origin.empty()) {
            res.set_header("Access-Control-Allow-Origin", "*");
        } else {
            res.set_header("Access-Control-Allow-Origin", origin);
            res.set_header("Access-Control-Allow-Credentials", "true");
            res.set_header("Vary", "Origin");
        }
    };
    server.Options(POST_PATH, [allowOrigin](const httplib::Request& req, httplib::Response& res) {
        allowOrigin(req, res);
        res.set_header("Access-Control-Allow-Methods", "POST, GET, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.set_header("Access-Control-Max-Age", "86400");
        res.status = 204;
    });

    // Refusals are drawn before anything is stored: the client must send the batch again.
    auto refuse = [this](httplib::Response& res) {
        if (_options.Refuse <= 0.0 || _impl->Draw() >= _options.Refuse) return false;
        ++_counters.Refused;
        res.status = _impl->Draw() < 0.5 ? 503 : 429;
        res.set_header("Retry-After", std::to_string(_options.RetryAfterSeconds));
        res.set_content("busy", "text/plain");
        return true;
    };
    auto keep = [this](Parsed& parsed, httplib::Response& res) {
        _counters.Received += parsed.Events.size();
        _counters.Bad += parsed.Bad.size();
        std::string error;
        for (const Refused& bad : parsed.Bad)
            if (!_store.InsertBad(bad.Reason, bad.Payload, error)) break;
        InsertResult result;
        if (!parsed.Events.empty() && !_store.Insert(parsed.Events, result, error)) {
            std::fprintf(stderr, "vantrel-collect: cannot store events: %s\n", error.c_str());
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_content("storage failed", "text/plain");
            return false;
        }
        _counters.Stored += result.Inserted;
        _counters.Duplicates += result.Duplicates;
        return true;
    };

    server.Post(POST_PATH,
                [this, allowOrigin, refuse, keep](const httplib::Request& req, httplib::Response& res) {
                    ++_counters.Requests;
                    allowOrigin(req, res);
                    if (refuse(res)) return;
                    Parsed parsed;
                    std::string error;
                    if (!ParsePostBody(req.body, parsed, error)) {
                        ++_counters.Bad;
                        std::string ignored;
                        _store.InsertBad(error, req.body.substr(0, 4096), ignored);
                        res.status = 400;
                        res.set_content(error, "text/plain");
                        return;
                    }
                    if (!keep(parsed, res)) return;
                    if (_options.LoseReplies > 0.0 && _impl->Draw() < _options.LoseReplies) {
                        ++_counters.LostReplies;
                        res.status = 503;
                        res.set_content("stored, but this answer is lost on purpose", "text/plain");
                        return;
                    }
                    res.status = 200;
                    res.set_content("ok", "text/plain");
                });

    server.Get("/i", [this, allowOrigin, refuse, keep](const httplib::Request& req, httplib::Response& res) {
        ++_counters.Requests;
        allowOrigin(req, res);
        if (refuse(res)) return;
        Parsed parsed;
        ParsePixel(req.params, parsed);
        if (!keep(parsed, res)) return;
        res.status = 200;
        res.set_header("Cache-Control", "no-cache, no-store, must-revalidate");
        res.set_content(std::string(reinterpret_cast<const char*>(PIXEL), sizeof(PIXEL)), "image/gif");
    });

    server.Get("/health", [this](const httplib::Request&, httplib::Response& res) {
        nlohmann::json j = {{"requests", _counters.Requests.load()},
                            {"refused", _counters.Refused.load()},
                            {"lost_replies", _counters.LostReplies.load()},
                            {"received", _counters.Received.load()},
                            {"stored", _counters.Stored.load()},
                            {"duplicates", _counters.Duplicates.load()},
                            {"bad", _counters.Bad.load()}};
        res.set_content(j.dump(), "application/json");
    });
}

CollectServer::~CollectServer() = default;

bool CollectServer::Bind(std::string& error) {
    auto& server = _impl->server;
    if (_options.Port == 0) {
        _port = server.bind_to_any_port(_options.Host);
    } else {
        _port = server.bind_to_port(_options.Host, _options.Port) ? _options.Port : -1;
    }
    if (_port <= 0) {
        error = "cannot listen on " + _options.Host + ":" + std::to_string(_options.Port);
        return false;
    }
    return true;
}

void CollectServer::Serve() { _impl->server.listen_after_bind(); }

void CollectServer::Stop() { _impl->server.stop(); }

}  // namespace Collect
