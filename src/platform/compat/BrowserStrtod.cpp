// strtod and strtof for the browser build, in place of the C library's (the link wraps both names,
// app/web/WebPage.cmake). Its reader works in long double, which WebAssembly has only in software:
// the reader and that arithmetic were some 13 KB of the page's code. Here the number is found by the C
// grammar and its decimal text read by the browser's own parser, which rounds correctly; hexadecimal numbers
// are read here. The natively built game uses the system's C library.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// clang-format off
EM_JS(double, vantrel_parse_decimal, (const char* text, int length), {
    return parseFloat(UTF8ToString(text, length));
});
// clang-format on

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether text starts with word (lower case), in either case.
bool StartsWithNoCase(const char* text, const char* word) {
    for (; *word; ++text, ++word)
        if ((*text | 0x20) != *word) return false;
    return true;
}

// The digits after "0x": up to 16 significant ones exactly, any further non-zero one as a sticky bit,
// so that converting the 64 bits to double rounds as the whole number would.
double ReadHex(const char*& p, bool& nonZero) {
    uint64_t mantissa = 0;
    long exponent = 0;
    int significant = 0;
    bool sticky = false, point = false;
    for (;; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        const int digit = HexValue(*p);
        if (digit < 0) break;
        if (mantissa == 0 && digit == 0) {
            if (point) exponent -= 4;
            continue;
        }
        nonZero = true;
        if (significant < 16) {
            mantissa = mantissa << 4 | static_cast<uint64_t>(digit);
            ++significant;
            if (point) exponent -= 4;
        } else {
            sticky = sticky || digit != 0;
            if (!point) exponent += 4;
        }
    }
    if (*p == 'p' || *p == 'P') {
        const char* e = p + 1;
        const bool negative = *e == '-';
        if (*e == '+' || *e == '-') ++e;
        if (IsDigit(*e)) {
            long value = 0;
            for (; IsDigit(*e); ++e)
                if (value < 100000) value = value * 10 + (*e - '0');
            exponent += negative ? -value : value;
            p = e;
        }
    }
    if (sticky) mantissa |= 1;
    if (exponent > 100000) exponent = 100000;
    if (exponent < -100000) exponent = -100000;
    return std::ldexp(static_cast<double>(mantissa), static_cast<int>(exponent));
}

// The number at the start of text as strtod reads it; end is where it stopped (text when there is
// none). nonZero: whether the text's digits are not all zero, to tell an underflow from a zero.
double Read(const char* text, char** end, bool& nonZero, bool& special) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    double value = 0.0;
    nonZero = false;
    special = false;
    if (StartsWithNoCase(p, "inf")) {
        p += StartsWithNoCase(p, "infinity") ? 8 : 3;
        value = HUGE_VAL;
        special = true;
    } else if (StartsWithNoCase(p, "nan")) {
        p += 3;
        if (*p == '(') {
            const char* q = p + 1;
            while (IsAlnum(*q) || *q == '_') ++q;
            if (*q == ')') p = q + 1;
        }
        value = NAN;
        special = true;
    } else if (p[0] == '0' && (p[1] | 0x20) == 'x' &&
               (HexValue(p[2]) >= 0 || (p[2] == '.' && HexValue(p[3]) >= 0))) {
        p += 2;
        value = ReadHex(p, nonZero);
    } else {
        const char* start = p;
        bool digits = false;
        for (; IsDigit(*p); ++p) {
            digits = true;
            nonZero = nonZero || *p != '0';
        }
        if (*p == '.')
            for (++p; IsDigit(*p); ++p) {
                digits = true;
                nonZero = nonZero || *p != '0';
            }
        if (!digits) {
            if (end) *end = const_cast<char*>(text);
            return 0.0;
        }
        if ((*p | 0x20) == 'e') {
            const char* e = p + 1;
            if (*e == '+' || *e == '-') ++e;
            if (IsDigit(*e)) {
                while (IsDigit(*e)) ++e;
                p = e;
            }
        }
        value = vantrel_parse_decimal(start, static_cast<int>(p - start));
    }
    if (end) *end = const_cast<char*>(p);
    return negative ? -value : value;
}

}  // namespace

extern "C" {

__attribute__((used)) double __wrap_strtod(const char* text, char** end) {
    bool nonZero = false, special = false;
    const double value = Read(text, end, nonZero, special);
    if (!special && (std::isinf(value) || (value == 0.0 && nonZero))) errno = ERANGE;
    return value;
}

__attribute__((used)) float __wrap_strtof(const char* text, char** end) {
    bool nonZero = false, special = false;
    const float value = static_cast<float>(Read(text, end, nonZero, special));
    if (!special && (std::isinf(value) || (value == 0.0f && nonZero))) errno = ERANGE;
    return value;
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
