// The screen shapes the layout must hold on (a tall phone, a 3:4 tablet, the smallest phone, landscape
// windows) and a 15x15 field with holes: shared by the framing, decoration and marker tests.
#pragma once
#include <array>
#include <glm/vec2.hpp>
#include <ostream>
#include <string>

#include "platform/cameras/CameraBrain.h"
#include "platform/render/scene/RenderCamera.h"
#include "platform/ui/Screen.h"

namespace PresentationTests {

struct LayoutShape {
    const char* name;
    int width;
    int height;
};

inline void PrintTo(const LayoutShape& shape, std::ostream* os) { *os << shape.name; }

inline constexpr std::array<LayoutShape, 5> LAYOUT_SHAPES{{{"Phone9x16", 1080, 1920},
                                                           {"Tablet3x4", 768, 1024},
                                                           {"Small320x480", 320, 480},
                                                           {"Landscape16x9", 1280, 720},
                                                           {"Landscape4x3", 1024, 768}}};

// What a window backend does when the window changes size.
inline void UseScreen(const LayoutShape& shape) {
    Platform::Screen::SetSize(shape.width, shape.height);
    Platform::RenderCamera::SetScreenSize(glm::vec2(shape.width, shape.height));
}

inline void ResetScreen() {
    Platform::Screen::Reset();
    Platform::RenderCamera::SetScreenSize(Platform::Screen::Size());
}

// Lets the new framing reach the rendering camera (the brain blends into the gameplay camera after
// a level loads).
template <class Run>
void SettleCamera(Run& run) {
    run.Frames(2);
    auto* brain = Run::template Find<Platform::CameraBrain>();
    if (brain) run.Until([&] { return !brain->IsBlending(); }, 5.0f);
    run.Frames(2);
}

// 15 by 15 with four 2x2 holes inside, the start in a near corner.
inline std::string BigFieldWithHoles() {
    std::string text;
    for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 15; ++c) {
            const bool hole =
                (r == 4 || r == 5 || r == 9 || r == 10) && (c == 3 || c == 4 || c == 10 || c == 11);
            text += r == 14 && c == 0 ? "S" : hole ? "." : "1";
            text += c < 14 ? " " : "\n";
        }
    }
    return text;
}

}  // namespace PresentationTests
