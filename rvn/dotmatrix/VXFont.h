#pragma once

#include <cstdint>

#include "rvn/dotmatrix/VXDotMatrixText.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class DotMatrixFont;

// The dot value a script font outlines its glyphs with; 3 is the
// transparent one (no visible outline, the glyph images keep their frame).
struct BorderList : VXIndexList {
  static constexpr std::uint32_t kCount = 4;
  static VXStr GetLabel(std::uint32_t index);
};
using VXBorderListPVP = VXEnumPVP<BorderList, std::int32_t>;

// A dot-matrix font of the table script ("Font"): a font file of the
// table's dot-matrix folder with its spacing, space width, outline and an
// all-capitals switch. The device owns the loaded font.
class VXFont : public VXTargetClass<VXFont, VXTarget> {
 public:
  // Texts are laid out from a working copy of at most this many units; the
  // rest of a longer text is cut.
  static constexpr std::int32_t kMaxTextUnits = 1024;

  bool AllCaps = false;
  VXStr font_file;
  std::int64_t space1 = 0;
  std::int64_t space2 = 0;
  std::int32_t Border = 0;

  static void DescribeType(VXTypeBuilder<VXFont>& type);

  // Asks the table's device for the font; it is read with the table's
  // other files. Nothing without a display layer or device.
  void AddToLoadRepository() override;

  // Lays the units out into the text the handle holds (taken by value: the
  // handle keeps the text for the call).
  void GetText(VXDotMatrixTextRef text, const VXUcs2& units) const;

  DotMatrixFont* GetFont() const { return mFont; }

 private:
  DotMatrixFont* mFont = nullptr;
};

// A band of the display, columns Offset to Offset + Width - 1, that an
// event's message is laid out and clipped in.
class DotmatrixMessageClip : public VXTargetClass<DotmatrixMessageClip, VXTarget> {
 public:
  std::int64_t Offset = 0;
  std::int64_t Width = 128;

  static void DescribeType(VXTypeBuilder<DotmatrixMessageClip>& type);
};

class VXObjectPVPFont : public VXObjectPVP<VXFont> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Font"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Font,True)"); }
};

class VXObjectPVPDotmatrixMessageClip : public VXObjectPVP<DotmatrixMessageClip> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("DotmatrixMessageClip"); }
  VXStr GetDefinition(std::int32_t) override {
    return VXStr::Ref("ObjectSelector(DotmatrixMessageClip,True)");
  }
};
