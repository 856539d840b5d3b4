#pragma once

#include <cstdint>

#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/PropertySnapshot.h"
#include "vornix/VXGameModeSwitch.h"
#include "vornix/stock/Cases.h"
#include "vornix/stock/Replicators.h"
#include "vornix/stock/Switches.h"

class DMING;
class DotmatrixAnimation;
class VXFont;

// Connections that carry a second-generation interface.
template <>
struct VXPortType<DMING*> {
  static constexpr const char* kName = "PDMING";
};

// A display interface that takes part in arbitration but never claims the
// display ("DMING_Interface"): the base of the second-generation interface.
class DMING_Interface : public VXTargetClass<DMING_Interface, DMInterfaceBase> {
 public:
  static void DescribeType(VXTypeBuilder<DMING_Interface>& type) { type.Name("DMING_Interface"); }
};

// The second-generation display interface ("DMING"): draws nothing of its
// own. Each paint emits "render" with the interface itself, and the objects
// connected to it draw through TextAt, DrawTextXYClip and DrawAnimXY, in
// connection order. It starts off the display and returns there on reset.
//
//     dming.setOn();   // the table script puts it on the display
//     ... in a render slot: interface->TextAt("C", "U", text, font, ...);
class DMING : public VXTargetClass<DMING, DMING_Interface> {
 public:
  // A blink phase lasts this many paints.
  static constexpr std::int32_t kBlinkPaints = 10;
  // The row of a text whose vertical position names no place: off the display.
  static constexpr std::int32_t kOffDisplay = -9999999;
  // Position texts are read from copies of this many characters; longer
  // ones name no place.
  static constexpr std::int32_t kPositionChars = 16;

  float StartTime = 0.0f;
  static inline std::int32_t sRender = -1;

  static void DescribeType(VXTypeBuilder<DMING>& type);

  void OnsetOn();
  void OnsetOff();
  void OnsetStopProcess(const bool& stop) { stopProcess = stop; }

  // Always starts off the display; then the snapshot is taken.
  void Initialize() override;
  // Back to the snapshot, off the display.
  void Reset() override;
  void DMInit(DotMatrix* layer) override;
  bool Display(DotMatrix* layer) override;

  // Draws the text by position letters or numbers in a box of A x B dots
  // (a text as wide as the box or wider swings in it with period F seconds;
  // R is the lowest column of centred and right-aligned texts, 0 for none).
  // Answers the column after the text. Draws only within a paint.
  std::int32_t TextAt(const Jy::PureString& hpos, const Jy::PureString& vpos, const VXUcs2& text,
                      VXFont* font, bool blink, std::int32_t A, std::int32_t B, std::int32_t R, float F);
  // The text at the two integers, clipped to the rectangle. Positions that
  // are no numbers count as 0 (logged once per interface).
  void DrawTextXYClip(const Jy::PureString& hpos, const Jy::PureString& vpos, const VXUcs2& text,
                      VXFont* font, std::int32_t clipX, std::int32_t clipY, std::int32_t clipWidth,
                      std::int32_t clipHeight);
  // The animation's frame on show at the column and row; answers whether
  // its movie still plays.
  bool DrawAnimXY(DotmatrixAnimation* anim, std::int32_t x, std::int32_t y);

  bool GetBlinkPhase() const { return mBlinkPhase; }
  std::int32_t GetPaintCount() const { return mPaintCount; }

  // A position text as an integer; one that is no number counts as 0, and
  // the first such text of each object is logged.
  static std::int32_t PositionNumber(const VXTarget& object, const Jy::PureString& text, bool& logged);
  // The display text of a string-table key: English unless the table's
  // display localisation is on and the host has localised texts.
  static VXUcs2 Localised(const VXTarget& object, const VXUcs2& key);

 private:
  DotMatrixDevice* Device() const;

  DotMatrix* mDisplay = nullptr;
  bool mBlinkPhase = true;
  std::int32_t mPaintCount = 0;
  bool mLoggedPosition = false;
  PropertySnapshot mSnapshot;
};

class VXObjectPVPDMING : public VXObjectPVP<DMING> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("DMING"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(DMING,True)"); }
};

// A text drawn by a DMING ("DMING_Text"): placed by its x and y texts in a
// clipWidth x clipHeight box, localised at initialisation, optionally
// blinking with the interface.
class DMING_Text : public VXTargetClass<DMING_Text, VXTarget> {
 public:
  // clipWidth's "no value": the box then reaches from x to the right edge.
  static constexpr std::int64_t kNoWidth = INT64_MIN;

  VXUcs2 msg;
  VXFont* font = nullptr;
  float scroll_time = 1.0f;
  VXStr x;
  VXStr y;
  std::int64_t clipWidth = kNoWidth;
  std::int64_t clipHeight = 32;
  std::int64_t RightXLimit = 0;
  bool blink = false;

  static void DescribeType(VXTypeBuilder<DMING_Text>& type);

  void Initialize() override;
  bool PostLoad() override;
  void Reset() override { mSnapshot.Restore(*this); }

  // Upper-cased when the font has AllCaps; kept as given without a font.
  void OnsetText(const VXUcs2& text);
  void OnsetX(const std::int64_t& n);
  void OnsetY(const std::int64_t& n);
  void OnsetBlink(const bool& on) { blink = on; }
  void OnsetRightXLimit(const std::int64_t& n) { RightXLimit = static_cast<std::int32_t>(n); }
  void OnsetScrollTime(const float& seconds) { scroll_time = seconds; }
  void Onrender(DMING* const& interface);

 private:
  // msg through the string tables, then as setText.
  void Localise();

  // clipWidth as the script gave it.
  std::int64_t mWidthMark = kNoWidth;
  bool mLoggedPosition = false;
  bool mLoggedFont = false;
  PropertySnapshot mSnapshot;
};

// An animation drawn by a DMING ("DMING_Animation") at its x and y.
class DMING_Animation : public VXTargetClass<DMING_Animation, VXTarget> {
 public:
  DotmatrixAnimation* anim = nullptr;
  VXStr x;
  VXStr y;

  static void DescribeType(VXTypeBuilder<DMING_Animation>& type);

  void Initialize() override { mSnapshot.Take(*this); }
  void Reset() override { mSnapshot.Restore(*this); }

  void OnsetX(const std::int64_t& n);
  void OnsetY(const std::int64_t& n);
  // From frame 0, with the animation's loop set up again.
  void Onplay();
  void Onstop();
  void Onrender(DMING* const& interface);

 private:
  bool mLoggedPosition = false;
  PropertySnapshot mSnapshot;
};

// The routing objects of the interface reference.
class ReplicatorDMING_Interface : public VXReplicator<ReplicatorDMING_Interface, DMING*, 16> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorDMING_Interface>& type) {
    Describe(type, "ReplicatorDMING_Interface");
  }
};
class CaseDMING : public CaseOf<CaseDMING, DMING*, 8> {
 public:
  static constexpr const char* kTypeName = "CaseDMING";
};
class StateCaseDMING : public StateCaseOf<StateCaseDMING, DMING*, 8> {
 public:
  static constexpr const char* kTypeName = "StateCaseDMING";
};
class StateDiverterDMING : public StateDiverterOf<StateDiverterDMING, DMING*> {
 public:
  static constexpr const char* kTypeName = "StateDiverterDMING";
};
template <>
struct VXSwitchNames<DMING*> {
  static constexpr const char* kPlain = "GameModeSwitchDMING";
  static constexpr const char* kNG = nullptr;  // there is no NG switch of interfaces
};
using GameModeSwitchDMING = GameModeSwitch<DMING*, false>;
