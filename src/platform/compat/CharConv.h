// Floating-point std::to_chars / std::from_chars for standard libraries that lack them (libc++
// before 17 has neither, which the browser toolchain ships). Owns only these overloads; with a
// complete <charconv> this header adds nothing. The browser build reaches it through its own
// <charconv>, so game code includes <charconv> as usual.
#pragma once
#include <charconv>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

namespace vantrel_compat {

// The shortest "%g" text that reads back as the same value, as to_chars without a format gives.
template <class T>
to_chars_result ShortestToChars(char* first, char* last, T value, int maxDigits) {
    char text[64];
    int length = 0;
    if (std::isnan(value) || std::isinf(value)) {
        length = std::snprintf(
            text, sizeof(text), "%s",
            std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf"));
    } else {
        for (int digits = 1; digits <= maxDigits; ++digits) {
            length = std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
            if (static_cast<T>(std::strtod(text, nullptr)) == value) break;
        }
    }
    if (length < 0 || length > last - first) return {last, errc::value_too_large};
    std::memcpy(first, text, static_cast<size_t>(length));
    return {first + length, errc()};
}

// from_chars' general format: no leading blanks, no '+', no hexadecimal prefix.
template <class T>
from_chars_result ParseFromChars(const char* first, const char* last, T& value) {
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, errc::invalid_argument};
    const char* digits = *first == '-' ? first + 1 : first;
    if (last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        // "0x1" reads as the 0 before the x, as from_chars does.
        value = *first == '-' ? T(-0.0) : T(0);
        return {digits + 1, errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    const T result = static_cast<T>(parsed);
    if (errno == ERANGE || (std::isinf(result) && !std::isinf(parsed)))
        return {ptr, errc::result_out_of_range};
    value = result;
    return {ptr, errc()};
}

}  // namespace vantrel_compat

inline to_chars_result to_chars(char* first, char* last, float value) {
    return vantrel_compat::ShortestToChars(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return vantrel_compat::ShortestToChars(first, last, value, 17);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return vantrel_compat::ParseFromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return vantrel_compat::ParseFromChars(first, last, value);
}

}  // namespace std
#endif
