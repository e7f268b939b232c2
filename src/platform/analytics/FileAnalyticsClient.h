// The analytics client used until an uploader exists: keeps every event of the run in memory (for the
// headless driver's report) and appends each sent event as one JSON line to a file in the data
// directory. It owns the buffer and the file; it does not own the data directory.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"

namespace Platform {

// Report buffers; SendBuffered appends the buffered events to the file and empties the buffer. When the
// file cannot be written there is one error line per attempt, the events stay buffered for the next
// send (at most MAX_BUFFERED, the oldest dropped first) and the game goes on. An empty event name is
// refused with one error line. Main thread only.
class FileAnalyticsClient final : public AnalyticsClient {
public:
    static constexpr const char* FILE_NAME = "analytics.jsonl";
    static constexpr std::size_t MAX_BUFFERED = 1000;

    // Writes into the preference store's data directory, looked up on the first send.
    FileAnalyticsClient() = default;
    // Writes into `directory` (created when missing); an empty path keeps events in memory only.
    explicit FileAnalyticsClient(std::filesystem::path directory);
    ~FileAnalyticsClient() override;
    FileAnalyticsClient(const FileAnalyticsClient&) = delete;
    FileAnalyticsClient& operator=(const FileAnalyticsClient&) = delete;

    void Report(std::string_view name, AnalyticsParams params) override;
    void SendBuffered() override;

    void SetDirectory(std::filesystem::path directory);
    // Empty while no directory is known.
    std::filesystem::path FilePath() const;

    // Every event reported during this run, in order, sent or not.
    const std::vector<AnalyticsEvent>& Events() const { return _events; }
    std::size_t BufferedCount() const { return _buffer.size(); }
    int FailedSends() const { return _failedSends; }

private:
    std::optional<std::filesystem::path> _directory;  // unset: not looked up yet
    std::vector<AnalyticsEvent> _events;
    std::vector<AnalyticsEvent> _buffer;
    int _failedSends = 0;
};

}  // namespace Platform
