#pragma once

#include "jy/scene/Space.h"

// The node as a transformable, or null when it is none (or no node).
inline Jy::Fp::Transformable* asTransformable(Jy::Fp::Space* node) {
  if (node == nullptr || !node->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) return nullptr;
  return static_cast<Jy::Fp::Transformable*>(node);
}
