/*
 * Collects named events in memory and, when asked to send, adds them to the end of a file as JSON
 * lines. Report puts an event in two lists: one grows for the whole run, the other is the bounded
 * buffer that SendBuffered writes out and empties. The directory is settled on the first send that
 * has events.
 */
#include "platform/analytics/FileAnalyticsClient.h"

#include <fstream>
#include <string>
#include <system_error>

#include "platform/log/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace Platform {

FileAnalyticsClient::FileAnalyticsClient(std::filesystem::path directory)
    : _directory(std::move(directory)) {}

// A last attempt: events that cannot be written now are gone with the object.
FileAnalyticsClient::~FileAnalyticsClient() {
    if (!_buffer.empty()) SendBuffered();
}

void FileAnalyticsClient::SetDirectory(std::filesystem::path directory) { _directory = std::move(directory); }

std::filesystem::path FileAnalyticsClient::FilePath() const {
    if (!_directory || _directory->empty()) return {};
    return *_directory / FILE_NAME;
}

void FileAnalyticsClient::Report(std::string_view name, AnalyticsParams params) {
    if (name.empty()) {
        Log::Error("Analytics: refused an event without a name");
        return;
    }
    AnalyticsEvent event{std::string(name), std::move(params)};
    _events.push_back(event);
    // With 1000 events waiting, the next one pushes out the first; _events still holds both.
    if (_buffer.size() >= MAX_BUFFERED) _buffer.erase(_buffer.begin());
    _buffer.push_back(std::move(event));
}

void FileAnalyticsClient::SendBuffered() {
    if (_buffer.empty()) return;
    // Only an unset directory is looked up; one set to an empty path stays empty and means no
    // file.
    if (!_directory) _directory = PreferenceStore::DefaultDataDirectory();
    if (_directory->empty()) {
        // No place to write to: the run's list in memory is all there is.
        _buffer.clear();
        return;
    }
    std::string text;
    for (const AnalyticsEvent& e : _buffer) text += AnalyticsEventToJsonLine(e) + '\n';

    const std::filesystem::path path = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(*_directory, ec);
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushed before the check below, because a write error may show only once the stream's
        // buffer goes to the file.
        out.flush();
    }
    if (!out) {
        ++_failedSends;
        Log::Error("Analytics: could not write " + std::to_string(_buffer.size()) + " event(s) to '" +
                   path.string() + "'; keeping them for the next send");
        return;
    }
    _buffer.clear();
}

}  // namespace Platform
