// Whatever takes a colour preset: the field (every block on it), the character, and the game, which
// hands a preset on to its current field and character. The colour changer and the stage reach them
// through this interface because those classes live in layers above theirs.
#pragma once
#include <memory>

namespace Vantrel::Objects {

class ColorsPreset;

class ColorsTarget {
public:
    virtual void SetupColors(const std::shared_ptr<ColorsPreset>& preset) = 0;

protected:
    ~ColorsTarget() = default;
};

}  // namespace Vantrel::Objects
