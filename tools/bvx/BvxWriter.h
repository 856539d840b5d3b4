#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BvxTool {

// Builds the binary skeleton (.bvx) of a text skeleton with the same
// content: the identity, the objects in order, every property line as an
// entry of its object (object references as 16-bit object indices, every
// other value as its dictionary text) and every connection line.
//
// The script types are those registered in this process: the value form of
// a property depends on its provider. Lines the text reader would skip
// (missing objects or properties, too few tokens) are left out. Fails, with
// the reason and line in error, for a type number outside the type table,
// an unregistered type, or a name or value longer than 254 bytes.
bool WriteBvx(const std::string& text, std::vector<std::uint8_t>& out, std::string& error);

}  // namespace BvxTool
