// What this process already holds, so --max-memory bounds the whole process and not only a search's
// own bytes: a search is given the cap less the process's footprint and a margin for what it keeps
// beside its state set.
#pragma once
#include <cstddef>

namespace Vantrel::Tools {

// Resident memory a search cannot reuse: the resident set less the bytes the allocator holds free
// (a search's first allocations take those before the system is asked for more). 0 when unknown.
size_t ProcessFootprint();

// The bytes a search starting now may count against `processCap`: 0 once the process holds it all.
size_t SearchBudget(size_t processCap);

}  // namespace Vantrel::Tools
