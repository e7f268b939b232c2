// The check every fuzz target makes: it stops the run with a message when an invariant breaks. Apart
// from the rest of FuzzSupport.h so targets of programs that stand apart from the game (the collector)
// use it too.
#pragma once
#include <cstdio>
#include <cstdlib>

namespace FuzzSupport {

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool ok, const char* what) {
    if (!ok) Broken(what);
}

}  // namespace FuzzSupport
