// What every fuzz target shares: a silent log (error lines are expected by the thousand and would
// only slow the run down), the assets folder of the build, and the check of FuzzCheck.h.
#pragma once
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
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

}  // namespace FuzzSupport
