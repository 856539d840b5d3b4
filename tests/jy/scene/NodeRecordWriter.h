#pragma once

// Writes node records the way a model exporter stores them: the node part,
// the transform part, then a kind's own fields.

#include <cstdint>
#include <string>
#include <vector>

#include "jy/core/Matrix.h"
#include "tests/jy/scene/RecordBytes.h"

namespace SceneTest {

struct NodeFields {
  std::uint32_t flags = 0;  // bit 0: starts hidden
  const char* name = nullptr;
  std::uint32_t nodeFlags = 0;
  std::uint32_t userFlags = 0;
  const char* userText = nullptr;
  std::vector<std::uint8_t> userData;
  Jy::Matrix_float local = Jy::Matrix_float::identity;
};

// The type id, the node part, the local matrix and the end of the (empty)
// constraint list; the kind's fields go after it.
inline RecordBytes& writeTransformNode(RecordBytes& out, std::uint32_t typeId, const NodeFields& node) {
  out.u32(typeId).u32(node.flags).u32(0);
  if (node.name == nullptr) {
    out.u8(255);
  } else {
    const std::string name(node.name);
    out.u8(static_cast<std::uint8_t>(name.size()));
    for (char c : name) out.u8(static_cast<std::uint8_t>(c));
  }
  out.u32(node.nodeFlags).u32(node.userFlags);
  if (node.userText == nullptr) {
    out.u32(0xFFFFFFFFu);
  } else {
    const std::string text(node.userText);
    out.u32(static_cast<std::uint32_t>(text.size()));
    for (char c : text) out.u8(static_cast<std::uint8_t>(c));
  }
  out.u32(static_cast<std::uint32_t>(node.userData.size()));
  for (std::uint8_t b : node.userData) out.u8(b);
  for (float v : node.local.m) out.f(v);
  return out.u32(0);
}

}  // namespace SceneTest
