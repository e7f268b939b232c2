/*
 * Keeps one error sink for the whole program, created on first use, so code that runs during
 * static initialisation can already report through it.
 */
#include "levels/LevelErrors.h"

#include <cstdio>

namespace Vantrel::Levels {
namespace {
LevelErrorSink& Sink() {
    static LevelErrorSink sink;
    return sink;
}
}  // namespace

void SetLevelErrorSink(LevelErrorSink sink) { Sink() = std::move(sink); }

void ReportLevelError(std::string_view message) {
    if (const auto& sink = Sink()) {
        sink(message);
        return;
    }
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "error: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace Vantrel::Levels
