// The catalogue atlas: one PNG with a small top-down picture of every level (blocks, holes, Hard
// blocks and hit points told apart by shape, the start marked), its number, name, fewest swipes and
// difficulty, and the difficulty curve of the ordered levels. The same catalogue gives the same bytes.
#pragma once
#include "Catalogue.h"

#include <filesystem>

namespace Vantrel::Tools {

// False after one error line when the file cannot be written.
bool WriteAtlas(const Catalogue& catalogue, const std::filesystem::path& out);

}  // namespace Vantrel::Tools
