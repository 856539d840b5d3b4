/*
 * Applies one effect-material pass's render states to a context, and holds the names by which a
 * program's standard attribute and uniform locations are looked up. A state field set to its
 * leave-as-it-is value keeps whatever the previous pass left on the context.
 */
#include "jy/render/PassParameters.h"

#include "jy/render/GraphicsContext.h"

namespace Jy {

// In the order of the Attribute enum: tex0 to tex7 fill indices 3 to 10, the joint names 11 and
// 12.
const char* const PassParameters_::kAttributeNames[attributeCount] = {
    "pos",  "normal", "color", "tex0", "tex1",         "tex2",        "tex3",
    "tex4", "tex5",   "tex6",  "tex7", "jointWeights", "jointIndices"};

const char* const PassParameters_::kUniformNames[uniformCount] = {"world",
                                                                  "worldInverseTranspose",
                                                                  "worldView",
                                                                  "worldViewInverse",
                                                                  "worldViewProjection",
                                                                  "worldCameraPosition",
                                                                  "viewInverse",
                                                                  "viewProjection",
                                                                  "worldViewThirdRow",
                                                                  "jointMatrices"};

void setPassState(GraphicsContext& context, const PassParameters& pass) {
  const bool culling = pass.cullMode != 0;
  // Culling is switched only when the pass's on/off differs from the context's; a cullFace of
  // 0x0404 gives front-face culling, any other value back.
  if (context.cullingEnabled != culling) {
    // The face itself is set per draw.
    context.setFaceCulling_(culling ? (context.cullFace == 0x0404 ? FaceCulling::front : FaceCulling::back)
                                    : FaceCulling::none);
  }
  if (pass.blendEnable == 1 || pass.blendEnable == 0) context.setBlending(pass.blendEnable == 1);
  if (pass.depthTestEnable >= 0) context.setDepthTest(pass.depthTestEnable != 0);
  if (pass.depthWriteEnable >= 0) context.setDepthWrites(pass.depthWriteEnable != 0);
  // The packed word is split in halves, e.g. 0x00050006 gives source 5 and destination 6.
  if (pass.blendFunction != 0xFFFFFFFFu)
    context.setBlendFunction(pass.blendFunction >> 16, pass.blendFunction & 0xFFFFu);
}

}  // namespace Jy
