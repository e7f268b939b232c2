// Where the level code's error lines go: a replaceable sink, so the rules library needs no logger of its
// own. Standard error by default; the game forwards the lines to its log, the editor to its page.
#pragma once
#include <functional>
#include <string_view>

namespace Vantrel::Levels {

using LevelErrorSink = std::function<void(std::string_view)>;

// Replaces the sink; an empty sink restores standard error ("error: " and the line).
void SetLevelErrorSink(LevelErrorSink sink);
void ReportLevelError(std::string_view message);

}  // namespace Vantrel::Levels
