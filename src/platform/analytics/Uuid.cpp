/*
 * Makes and checks the text form of UUIDs. A generator shared by all callers is seeded once, on
 * first use, and a lock guards each draw of the 128 random bits; fixing the version bits and
 * writing the text need no lock, as they touch only local values.
 */
#include "platform/analytics/Uuid.h"

#include <cstdint>
#include <mutex>
#include <random>

namespace Platform {

std::string NewUuidV4() {
    static std::mutex mutex;
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::uint64_t high, low;
    {
        std::lock_guard lock(mutex);
        high = generator();
        low = generator();
    }
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;    // RFC 4122 variant
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text(36, '-');
    int bit = 60;
    // Goes through the 32 hex digits from the highest bits down, leaving the dashes already in
    // place. Digits 0 to 15 come from high; after the sixteenth, bit returns to 60 to start at the
    // top of low.
    for (int i = 0, n = 0; i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) continue;
        const std::uint64_t word = n < 16 ? high : low;
        text[i] = HEX[(word >> bit) & 0xF];
        ++n;
        bit = n == 16 ? 60 : bit - 4;
    }
    return text;
}

bool IsUuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

}  // namespace Platform
