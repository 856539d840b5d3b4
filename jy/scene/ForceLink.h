#pragma once

// Every node, mesh and spline kind registers itself in the type registry
// from a start-up initialiser of its own source unit. A static link keeps a
// unit only when something names it, so each unit exports a one-byte link
// flag and these aggregators combine them (bitwise AND) at start-up. Nothing
// reads the results; naming them keeps every kind registered before the
// first model loads.

#include <cstdint>

namespace Jy::ForceLink {

namespace Fp {
extern const std::uint8_t transformables;
extern const std::uint8_t cameras;
extern const std::uint8_t lights;
extern const std::uint8_t forceFields;
extern const std::uint8_t generalMeshes;
extern const std::uint8_t meshNodes;
extern const std::uint8_t splineNodes;
extern const std::uint8_t guideShapes;
extern const std::uint8_t materialLibNodes;
extern const std::uint8_t constraints;
extern const std::uint8_t modelComponents;
extern const std::uint8_t particleEmitters;
extern const std::uint8_t shaderPrograms;
extern const std::uint8_t staticMeshes;
extern const std::uint8_t skeletons;
extern const std::uint8_t meshModifiers;
extern const std::uint8_t skeletalMeshes;
extern const std::uint8_t sprites;
// The scene node kinds.
extern const std::uint8_t all;
}  // namespace Fp

extern const std::uint8_t bezierSplines;
extern const std::uint8_t vertexPrograms;
extern const std::uint8_t effectMaterials;
extern const std::uint8_t shaderMaterials;
extern const std::uint8_t maxDxEffectMaterials;
// The kinds outside the node tree (splines, vertex programs, materials).
extern const std::uint8_t allGeneral;
// Everything.
extern const std::uint8_t all;

}  // namespace Jy::ForceLink
