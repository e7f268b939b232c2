#include "ProcessMemory.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace Vantrel::Tools {

size_t ProcessFootprint() {
#ifdef __EMSCRIPTEN__
    // The module's memory only grows; everything below the break is held, less what malloc keeps free.
    const size_t held = reinterpret_cast<std::uintptr_t>(sbrk(0));
    const size_t free = static_cast<size_t>(mallinfo().fordblks);
#else
    // Read with plain calls: the small solves this tool mostly runs would pay for a stream's set-up.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (got <= 0) return 0;
    text[got] = '\0';
    unsigned long long pages = 0, resident = 0;
    if (std::sscanf(text, "%llu %llu", &pages, &resident) != 2) return 0;
    const size_t held = static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t free = mallinfo2().fordblks;
#endif
    return held - std::min(held, free);
}

size_t SearchBudget(size_t processCap) {
    // Beside its counted states a search keeps a decoded field, its move lists and the allocator's
    // bookkeeping of its chunks; the pages of code and stack it touches for the first time come on top.
    constexpr size_t MARGIN = size_t{1} << 20;
    const size_t margin = MARGIN + processCap / 1024;
    const size_t taken = ProcessFootprint() + margin;
    return processCap > taken ? processCap - taken : 0;
}

}  // namespace Vantrel::Tools
