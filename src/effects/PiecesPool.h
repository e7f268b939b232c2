// A stock of ready, inactive copies of fracture-piece templates, so a block carries no pieces of its own
// until it breaks. The stock is refilled a few copies per frame by a hidden object in the current scene;
// when it runs dry a copy is made on the spot. It owns the stock, not the pieces it hands out.
#pragma once
#include <string>

#include "platform/scene/SceneObject.h"

namespace Vantrel::Fx {

class PiecesPool {
public:
    // Copies kept ready for each template once it has been asked for, and copies made per frame.
    static constexpr int STOCK = 12;
    static constexpr int COPIES_PER_FRAME = 2;

    // Starts keeping a stock of the template at path (a file below the assets folder) in the current
    // scene; cheap to call again.
    static void Expect(const std::string& path);
    // An inactive copy of the template under parent, with the template's local placement; null (after
    // the loader's error line) when the template cannot be loaded or there is no scene.
    static Platform::SceneObject* Take(const std::string& path, Platform::Transform& parent);
    // Makes up to count copies for the templates whose stock is short; returns how many were made.
    static int Refill(int count = COPIES_PER_FRAME);
    // Ready copies of the template at path in the current scene.
    static int Ready(const std::string& path);
};

}  // namespace Vantrel::Fx
