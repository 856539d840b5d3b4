#pragma once

namespace Jy {
class EffectMaterial;
}

// Which GUI quads cover what lies beneath them whole. The GUI effect's
// alpha is its texture's alpha times the material's "alpha" times its two
// fade ramps, so a quad of that effect on a texture GL samples opaque, at
// alpha 1 or more and with both fades off, gives alpha 1 on every pixel:
// drawn without blending it leaves the very same pixels. Any other
// material, or one whose texture is not known opaque, is not one.
bool GUIQuadDrawsOpaque(const Jy::EffectMaterial& material);

// Whether effect materials ask GUIQuadDrawsOpaque before they blend (on)
// or always blend as their passes say (off: to compare the pictures).
void UseOpaqueGUIQuads(bool on);
