// What a field block is: an ordinary breakable block or an obstacle that stops moves and never breaks.
// Only the enumeration and its data names live here; the rules are the block's and the field's.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/scene/EnumNames.h"

namespace Vantrel::Levels::Objects {

enum class BlockType : std::int32_t { Base = 0, Hard = 1 };

}  // namespace Vantrel::Levels::Objects

template <>
struct Platform::EnumNames<Vantrel::Levels::Objects::BlockType> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 2> NAMES{"Base", "Hard"};
        return NAMES;
    }
};
