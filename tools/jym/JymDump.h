#pragma once

// What the engine reads from a model file, as text: the bounds, the
// materials and components tables, every node with its fields and
// application block, the order in which the blocks reached the loader and
// the sizes of the model's node tables. describeModel (JymWriter.h) prints a
// writer description the same way.

#include <cstdint>
#include <string>
#include <vector>

namespace JyTool {

// Loads the bytes through the engine's model loader (the type registry and
// logs must be set up). True with the text in out; false with the engine's
// reasons for refusing the file.
bool dumpModel(const std::vector<std::uint8_t>& bytes, std::string& out);

}  // namespace JyTool
