#pragma once

// How the demo table looks: its effects (lit and textured surfaces, a
// chrome ball, the lamps' glow, the dot-matrix panel, the gadget's
// pictures, blended shadows), the materials made from them and the
// geometry of its visible parts. Every visible part of a playfield element
// is drawn where its body is: walls, guides, slingshots and posts from the
// very triangles of their physics blocks, flippers and bumpers in their
// bodies' own frames.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/jym/EffectMaterialWriter.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/physblock/PhysicsBlockWriter.h"

namespace DemoTable {

// The effect sources a model of the table carries, in its raw collection
// from entry lookFirstSource on (entry 0 is the empty state list, 1 the
// sample effect, 2 the lamps' effect).
inline constexpr std::int32_t lookFirstSource = 3;
enum LookEffect : std::int32_t {
  effectLit = 0,      // lit by the table's light, a plain colour
  effectLitTextured,  // the same over "diffuseTexture"
  effectChrome,       // a polished metal ball mirroring a dark room
  effectDisplay,      // the dot-matrix texture, unlit
  effectShadow,       // a soft dark disc, blended
  effectGadget,       // the gadget's picture over its background
  effectFlat,         // a plain colour, unlit
  lookEffectCount,
};
const std::vector<std::string>& lookEffectSources();
// The lamps' effect (raw entry 2): a lamp's colour times its "amount" in a
// round core, fading out in a halo; nothing at all while the lamp is out,
// so the insert painted on the playfield shows through.
const std::string& lampEffectSource();

// The name of the table's light (a node of the table model and of the
// ball model, so that the ball's materials take the table's light).
inline constexpr const char* lightNodeName = "table_light";
// The light's values for a directional-light node: warm white.
std::vector<float> lightValues();
// Its frame: the direction the light travels is its Z axis.
JyTool::Matrix lightFrame();

struct Surface {
  std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
  // Highlight colour and its sharpness.
  std::array<float, 3> specular{0.0f, 0.0f, 0.0f};
  float shininess = 16.0f;
};

// A material of the lit effect (textured when `texture` names a file
// beside the model), taking its light from the node at `lightPosition`;
// `extra` parameters follow.
JyTool::TypedRecord litMaterial(const std::string& name, const Surface& surface, std::uint32_t lightPosition,
                                const std::string& texture = {},
                                std::vector<JyTool::EffectParameter> extra = {});
JyTool::TypedRecord chromeMaterial(const std::string& name, std::uint32_t lightPosition,
                                   std::vector<JyTool::EffectParameter> extra = {});
// The dot-matrix panel's material: the display's texture ("textureSampler"),
// which the table host sets every frame.
JyTool::TypedRecord displayMaterial(const std::string& name);
JyTool::TypedRecord shadowMaterial(const std::string& name, float darkness);
JyTool::TypedRecord gadgetMaterial(const std::string& name);
JyTool::TypedRecord flatMaterial(const std::string& name, const std::array<float, 4>& colour);
// A lamp's material: its colour, dark until the lamp writes its level into
// `amount` (the effect shows "amount"; a level of another name leaves the
// lamp dark).
JyTool::TypedRecord lampMaterial(const std::string& name, const std::array<float, 3>& colour,
                                 const char* amount = "amount");

// ---- geometry
// Flat-shaded triangles, textured by their x and z over `uvSpan` metres.
JyTool::MeshGeometry geometryOfTriangles(const std::vector<PhysTool::Triangle>& triangles,
                                         float uvSpan = 0.5f);
// An axis-aligned box from lo to hi.
JyTool::MeshGeometry boxBetween(const PhysTool::Vec3& lo, const PhysTool::Vec3& hi);
// A closed cylinder standing on y = `bottom` up to `top` about (x, z).
JyTool::MeshGeometry uprightCylinder(float x, float z, float radius, float bottom, float top, int segments);
// A flat disc facing up at height y, texture coordinates over its square.
JyTool::MeshGeometry discFacingUp(float radius, float y, int segments);
// A rectangle facing +z whose texture spans it once, its top edge at v = 0.
JyTool::MeshGeometry panel(float width, float height, float uvRight, float uvBottom);
// A flat plastic: the convex outline's corners (x, z) raised from y =
// `bottom` to `top`, with its edges.
JyTool::MeshGeometry plasticPlate(const std::vector<std::array<float, 2>>& outline, float bottom, float top);
void append(JyTool::MeshGeometry& to, const JyTool::MeshGeometry& more);

// A flipper's bat about its hinge in the flipper node's frame: X along the
// bat (flipperLength long), Y across it, standing along Z from 0 to
// `height` (to -height when `downwards`, as the right flipper's hinge axis
// points down). Surface 0 the plastic top and bottom, 1 the rubber round
// its edge.
struct FlipperShape {
  JyTool::MeshGeometry caps;
  JyTool::MeshGeometry rubber;
};
FlipperShape flipperShape(float hingeRadius, float tipRadius, float length, float height, bool downwards);

}  // namespace DemoTable
