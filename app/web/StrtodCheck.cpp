// The browser build's strtod and strtof (src/platform/compat/BrowserStrtod.cpp) against what the C
// standard asks of them, run under node by web/tests/strtod.test.mjs. Expected values are the
// compiler's own reading of the same literals. Prints each case that differs; exits 1 if any does.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// Runs tables of inputs through strtod and strtof and compares three results for each: the value,
// how far reading went and whether ERANGE was set. One checking routine serves both functions,
// with float results and expectations widened to double. Its failure counts add up to decide the
// exit code.
struct Case {
    const char* text;
    double value;  // NAN: any NaN
    // Counted from the start of the text, so leading spaces and the sign are included: "
    // -0.25xyz" gives 2 + 5 = 7. Zero means no number was found.
    int consumed;  // characters read
    bool range;    // ERANGE expected
};

constexpr Case DOUBLES[] = {
    {"1.5", 1.5, 3, false},
    {"  -0.25xyz", -0.25, 7, false},
    {"+.5", 0.5, 3, false},
    {"5.", 5.0, 2, false},
    {"0.1", 0.1, 3, false},
    {"1e3", 1e3, 3, false},
    {"1E-3", 1e-3, 4, false},
    {"2e", 2.0, 1, false},  // an exponent without digits is not read
    {"2e+", 2.0, 1, false},
    {"123456789012345678901234567890", 123456789012345678901234567890.0, 30, false},
    {"2.2250738585072011e-308", 2.2250738585072011e-308, 23, false},
    {"4.9406564584124654e-324", 4.9406564584124654e-324, 23, false},
    {"1.7976931348623157e308", 1.7976931348623157e308, 22, false},
    {"1e400", HUGE_VAL, 5, true},
    {"-1e400", -HUGE_VAL, 6, true},
    {"1e-400", 0.0, 6, true},
    {"0e-400", 0.0, 6, false},
    {"0x1.8p1", 3.0, 7, false},
    {"-0X10", -16.0, 5, false},
    {"0x.8", 0.5, 4, false},
    {"0x1p-1074", 4.9406564584124654e-324, 9, false},
    {"0x123456789abcdef01", 0x123456789abcdef01p0, 19, false},
    {"0x", 0.0, 1, false},  // "0" then a letter
    {"0xg", 0.0, 1, false},
    {"inf", HUGE_VAL, 3, false},
    {"-Infinity!", -HUGE_VAL, 9, false},
    {"infinit", HUGE_VAL, 3, false},
    {"nan", NAN, 3, false},
    {"NaN(abc_1)", NAN, 10, false},
    {"nan(", NAN, 3, false},
    {"", 0.0, 0, false},
    {"-", 0.0, 0, false},
    {".", 0.0, 0, false},
    {"  x", 0.0, 0, false},
    {"e5", 0.0, 0, false},
};

// Expected values pass through float first, because 0.1f widened to double is not the double 0.1.
// 16777217 is 2^24 + 1, which float cannot hold, so it rounds to the even neighbour 16777216.
constexpr Case FLOATS[] = {
    {"0.1", static_cast<double>(0.1f), 3, false},
    {"16777217", 16777216.0, 8, false},
    {"3.4028235e38", static_cast<double>(3.4028235e38f), 12, false},
    {"3.5e38", HUGE_VAL, 6, true},
    {"1e-50", 0.0, 5, true},
    {"1.5abc", 1.5, 3, false},
};

// NaN equals nothing, itself included, so it needs its own test. The sign bit is compared because
// == treats -0.0 and 0.0 as equal.
bool Same(double got, double want) {
    if (std::isnan(want)) return std::isnan(got);
    return got == want && std::signbit(got) == std::signbit(want);
}

template <class Read>
int Check(const char* name, const Case* cases, size_t count, Read read) {
    int failures = 0;
    for (size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        char* end = nullptr;
        // A successful conversion does not reset errno, so without this the ERANGE from "1e400"
        // would still be seen at "0e-400", which expects none.
        errno = 0;
        const double got = read(c.text, &end);
        const int consumed = static_cast<int>(end - c.text);
        // Taken before printf, which may itself change errno.
        const bool range = errno == ERANGE;
        if (!Same(got, c.value) || consumed != c.consumed || range != c.range) {
            std::printf("%s(\"%s\"): %.17g, %d read%s; expected %.17g, %d read%s\n", name, c.text, got,
                        consumed, range ? ", ERANGE" : "", c.value, c.consumed, c.range ? ", ERANGE" : "");
            ++failures;
        }
    }
    return failures;
}

}  // namespace

int main() {
    int failures = Check("strtod", DOUBLES, std::size(DOUBLES),
                         [](const char* t, char** e) { return std::strtod(t, e); });
    // Widening float to double is exact and keeps infinity, so the comparison sees just what
    // strtof returned.
    failures += Check("strtof", FLOATS, std::size(FLOATS),
                      [](const char* t, char** e) { return static_cast<double>(std::strtof(t, e)); });
    // A null end pointer is allowed.
    if (std::strtod("7.25", nullptr) != 7.25) {
        std::printf("strtod with no end pointer\n");
        ++failures;
    }
    // The extra 1 is the null end pointer check, which is in neither table: 35 + 6 + 1 = 42.
    std::printf("%d of %zu cases differ\n", failures, std::size(DOUBLES) + std::size(FLOATS) + 1);
    return failures ? 1 : 0;
}
