#pragma once

#include <cstdint>

#include "rvn/dotmatrix/DMING.h"
#include "vornix/VXEngine.h"

class DotmatrixAnimation;
class VXFont;
class VXStringBase;

// The high-score initials entry on the display ("InitialsConsole"): a
// wheel of characters under a selector animation, turned with the
// operator menu's buttons or the stick, and a blinking confirmation once
// the initials are complete. While an entry runs the table is in the
// initials-entry operator-menu mode and nudging is off.
//
//     console.getInitial();          // the script starts an entry
//     dming.render -> console.render // paints through a DMING
//     console.initial -> settings.registerInitial
class InitialsConsole
    : public VXTargetClass<InitialsConsole, VXProcessableTarget<kProcessResourceInterfaces>> {
 public:
  // The entry buffer's units: no entry is longer.
  static constexpr std::int32_t kMaxInitials = 16;
  // In the character set: the place that deletes the last character.
  static constexpr std::uint16_t kDeleteMark = '#';
  // How the delete mark is drawn, this many columns further left.
  static constexpr std::uint16_t kDeleteGlyph = 0x00AB;
  static constexpr std::int32_t kDeleteGlyphShift = 3;
  // Beyond the operator menu's right and left: buttons 14 and 13.
  static constexpr std::uint32_t kNextButtons = 0x4030;
  static constexpr std::uint32_t kPreviousButtons = 0x20c0;
  // The table's operator-menu modes the console switches between.
  static constexpr std::int32_t kModeOff = 0;
  static constexpr std::int32_t kModeInitials = 2;
  // Wheels wider than this many places on each side are drawn this wide.
  static constexpr std::int64_t kMaxSelectorWidth = 256;

  VXUcs2 Name;
  std::int32_t Pos = 0;
  std::int32_t X = 0;
  VXStringBase* Chars = nullptr;
  VXFont* selectableFont = nullptr;
  DotmatrixAnimation* selector = nullptr;
  std::int64_t char_width = 8;
  std::int64_t selector_width = 4;
  std::int64_t selector_Y = 18;
  VXUcs2 Guide1;
  float timeout = 45.0f;
  std::int64_t initialLenght = 3;
  VXUcs2 initialDoneTxt;

  static inline std::int32_t sNeedTextPos = -1;
  static inline std::int32_t sInitial = -1;
  static inline std::int32_t sInitialCursor = -1;
  static inline std::int32_t sActivated = -1;
  static inline std::int32_t sDeactivated = -1;
  static inline std::int32_t sDone = -1;

  static void DescribeType(VXTypeBuilder<InitialsConsole>& type);

  void OngetInitial();
  void OntextPos(const std::int64_t& value) { Pos = static_cast<std::int32_t>(value); }
  void Oncancel();
  void OnsetName(const VXUcs2& text);
  void Onrender(DMING* const& interface);

  void Initialize() override;
  // A restored entry goes on from the restored Name.
  bool PostLoad() override;
  void Reset() override;
  void Process(float dt) override;

  // The characters entered so far.
  std::int32_t GetEntered() const { return mEntered; }
  const VXUcs2& GetDoneText() const { return mDoneText; }

 private:
  // initialLenght within the entry buffer.
  std::int32_t Length() const;
  // Chars, less its last character while nothing is entered.
  Jy::PureUcs2 CurrentSet() const;
  // Name refers to the entered characters.
  void ReferToEntry();
  // Emits the cursor text and the padded initials.
  void DisplayUpdate();
  void DeleteCharacter();
  // X back inside a set that just lost its last place.
  void KeepSelectionInSet();
  // Emits initial, stops, leaves the initials mode, emits deactivated.
  void End();
  void Finish();
  void Next(std::int32_t setLength);
  void Previous(std::int32_t setLength);
  void EnterInitialsMode();
  void SetOperatorMenuMode(std::int32_t mode);
  void FetchDoneText();

  std::uint16_t mEntry[kMaxInitials] = {};
  std::int32_t mEntered = 0;
  VXUcs2 mDoneText;
};
