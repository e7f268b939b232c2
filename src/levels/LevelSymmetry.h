// Level identity up to rotation and mirroring: two levels are alike when one of the eight turns and
// flips of one field, cropped to its blocks, gives exactly the other (blocks, hit points, start).
// Pure rules on a parsed grid; the name and header play no part.
#pragma once
#include "levels/LevelGrid.h"

#include <string>

namespace Vantrel::Levels {

// The same text for every level alike this one, and a different text for any other level.
std::string CanonicalKey(const LevelGrid& grid);

}  // namespace Vantrel::Levels
