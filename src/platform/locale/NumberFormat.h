// Whole numbers written as a language's readers expect: its digits and its grouping of thousands.
// It owns integer formatting only; dates, decimals and units are not needed by the game.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace Platform {

std::string FormatInteger(std::string_view language, std::int64_t n);

}  // namespace Platform
