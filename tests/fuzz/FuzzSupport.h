// What every fuzz target shares: a silent log (error lines are expected by the thousand and would
// only slow the run down), the assets folder of the build, and a check that stops the run with a
// message when an invariant breaks.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/assets/AssetDatabase.h"
#include "platform/log/Log.h"

namespace FuzzSupport {

inline void Quiet() {
    Platform::Log::SetSink([](Platform::LogLevel, std::string_view) {});
    Platform::Log::SetQuiet(true);
}

// $VANTREL_ASSETS when set, else the build's copy of the shipped assets.
inline void UseBuildAssets() {
    const char* env = std::getenv("VANTREL_ASSETS");
    Platform::AssetDatabase::SetRoot(env && *env ? env : VANTREL_FUZZ_ASSETS);
}

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Broken(what);
}

}  // namespace FuzzSupport
