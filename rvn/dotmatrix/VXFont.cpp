#include "rvn/dotmatrix/VXFont.h"

#include <algorithm>

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixFont.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "vornix/VXEngine.h"

VXStr BorderList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"Black", "Half", "Full", "Transparent"};
  return VXStr::Ref(kLabels[index]);
}

void VXFont::DescribeType(VXTypeBuilder<VXFont>& type) {
  type.Name("Font");
  type.Property<&VXFont::AllCaps>("AllCaps", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&VXFont::font_file>("font_file", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&VXFont::space1>("space1", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&VXFont::space2>("space2", VX_PROVIDER(VXInt64PVP, 0));
  static VXBorderListPVP border;
  type.Property<&VXFont::Border>("Border", &border);
}

void VXFont::AddToLoadRepository() {
  DotMatrix* layer = DotMatrix::Find(GetEngine());
  if (layer == nullptr || layer->GetDevice() == nullptr) return;
  // The device takes the low 32 bits of the spacings and the outline as a
  // byte; an unset outline (0x80000000) is black.
  mFont =
      layer->GetDevice()->createFont(font_file.view(), static_cast<std::int32_t>(space1),
                                     static_cast<std::int32_t>(space2), static_cast<std::uint8_t>(Border));
}

void VXFont::GetText(VXDotMatrixTextRef text, const VXUcs2& units) const {
  if (!text) return;
  if (mFont == nullptr) {
    text->SetEmpty();  // a font that was never loaded lays out nothing
    return;
  }
  std::uint16_t copy[kMaxTextUnits];
  const std::int32_t n = std::clamp(units.length, 0, kMaxTextUnits);
  for (std::int32_t i = 0; i < n; ++i) {
    std::uint16_t unit = units.data[i];
    // Only a to z change: no locale is ever set.
    if (AllCaps && unit >= 'a' && unit <= 'z') unit = static_cast<std::uint16_t>(unit - 'a' + 'A');
    copy[i] = unit;
  }
  mFont->getText(*text, Jy::PureUcs2(copy, n));
}

void DotmatrixMessageClip::DescribeType(VXTypeBuilder<DotmatrixMessageClip>& type) {
  type.Name("DotmatrixMessageClip");
  type.Property<&DotmatrixMessageClip::Offset>("Offset", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&DotmatrixMessageClip::Width>("Width", VX_PROVIDER(VXInt64PVP, 128));
}
