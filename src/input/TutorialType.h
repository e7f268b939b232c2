// Which kind of tutorial the loaded level runs. Only the enumeration and its data names; the
// decision belongs to Tutorial.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/scene/EnumNames.h"

namespace Vantrel::Tutorials {

enum class TutorialType : std::int32_t { None = 0, FirstLevel = 1 };

}  // namespace Vantrel::Tutorials

template <>
struct Platform::EnumNames<Vantrel::Tutorials::TutorialType> {
    static std::span<const char* const> Get() {
        static constexpr std::array<const char*, 2> NAMES{"None", "FirstLevel"};
        return NAMES;
    }
};
