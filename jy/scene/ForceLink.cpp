/*
 * Defines the aggregate link flags as bitwise ANDs of every unit's flag, so naming one aggregate
 * pulls each kind's unit, and its registrations, into the link.
 */
#include "jy/scene/ForceLink.h"

namespace Jy::ForceLink {

namespace Fp {
const std::uint8_t all = transformables & cameras & lights & forceFields & generalMeshes & meshNodes &
                         splineNodes & guideShapes & materialLibNodes & constraints & modelComponents &
                         particleEmitters & shaderPrograms & staticMeshes & skeletons & meshModifiers &
                         skeletalMeshes & sprites;
}  // namespace Fp

const std::uint8_t allGeneral =
    bezierSplines & vertexPrograms & effectMaterials & shaderMaterials & maxDxEffectMaterials;
// Combines both groups so that one name reaches every unit.
const std::uint8_t all = allGeneral & Fp::all;

}  // namespace Jy::ForceLink
