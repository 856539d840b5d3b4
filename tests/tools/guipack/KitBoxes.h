// Boxes of the GUI kit's models in the kit's units, read back from the
// built package: where a model's rectangles stand once it is placed.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "jy/core/TypeInfo.h"
#include "jy/load/LoadRepository.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"

namespace KitBoxes {

// Loads each named model of the built GUI package (GUI_PACKAGE_DIR) into
// its model; false when any fails.
inline bool loadGuiModels(std::initializer_list<std::pair<const char*, Jy::Fp::Model*>> models) {
  Jy::TypeInfo::update();
  const std::string gui = std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/gui.jyp|";
  Jy::LoadRepository repository;
  for (const auto& [name, model] : models) repository.add(Jy::PureString((gui + name).c_str()), *model);
  return repository.load_(nullptr, true);
}

struct Box {
  float left, right, bottom, top;
};

// A node's place (its world translation) and scale across.
inline float xOf(const Jy::Fp::Space& node) { return node.worldMatrix().m[12]; }
inline float yOf(const Jy::Fp::Space& node) { return node.worldMatrix().m[13]; }
inline float scaleOf(const Jy::Fp::Space& node) { return node.worldMatrix().m[0]; }

inline const Jy::Fp::Transformable_MaxRectangle* rectangleOf(Jy::Fp::Model& model, const std::string& name) {
  Jy::Fp::Space* node = model.findSpaceByName(Jy::PureString(name.c_str()));
  if (node == nullptr || !node->isInstanceOf(Jy::Fp::Transformable_MaxRectangle::staticTypeInfo()))
    return nullptr;
  return static_cast<Jy::Fp::Transformable_MaxRectangle*>(node);
}

// The box of `area` (a rectangle of a model) with the model placed at
// (x, y) and scaled by `scale`.
inline Box boxOf(const Jy::Fp::Transformable_MaxRectangle& area, float x, float y, float scale = 1.0f) {
  const float cx = x + scale * xOf(area), cy = y + scale * yOf(area);
  const float w = scale * area.width / 2.0f, h = scale * area.length / 2.0f;
  return {cx - w, cx + w, cy - h, cy + h};
}

inline bool overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

}  // namespace KitBoxes
