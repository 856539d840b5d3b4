#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

class PlayTable;
class VXTable;

// Lets the table script place the dot-matrix display itself (a size class
// and a position code, through the host's display mode 3) and choose its
// palette. Off, the size and position slots only record the choice; "On"
// applies it and every later choice at once.
class DotMatrixHandler : public VXTargetClass<DotMatrixHandler, VXTarget> {
 public:
  // Size classes 0 off to 3 large; position codes -1 (the HUD layout's)
  // and 0 to 4 (top left, top centre, top right, bottom left, bottom right).
  static constexpr std::int64_t kDefaultSize = 3;
  static constexpr std::int64_t kDefaultPosition = -1;

  bool On = false;
  std::int64_t last_size = kDefaultSize;
  std::int64_t last_pos = kDefaultPosition;

  static void DescribeType(VXTypeBuilder<DotMatrixHandler>& type);

  void Initialize() override;
  bool PostLoad() override;
  void Reset() override;

  void OnOn();
  void OnOff();
  template <std::int64_t N>
  void OnSize() {
    SetSize(N);
  }
  template <std::int64_t N>
  void OnPosition() {
    SetPosition(N);
  }
  void OnsetDotmatrixColorPreset(const std::int64_t& palette);

 private:
  VXTable* Table();
  PlayTable* Host();
  // The recorded choice, where a stored one outside the codes counts as
  // the default.
  std::int32_t Size() const;
  std::int32_t Position() const;
  void SetSize(std::int64_t size);
  void SetPosition(std::int64_t position);
  // Mode 3 with the large size at the layout's position.
  void EnterMode(PlayTable& host);
};
