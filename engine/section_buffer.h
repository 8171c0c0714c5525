#pragma once
// Inside the engine: the one section buffer of the variable-record layer and
// the maintenance passes.
#include <cstdint>
#include <vector>

namespace quillo::engine {

std::vector<uint8_t>& SectionBuffer();
// At least size bytes; false when the memory cannot be had.
bool GrowSectionBuffer(size_t size);

}  // namespace quillo::engine
