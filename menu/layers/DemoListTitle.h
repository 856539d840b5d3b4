#pragma once

#include <array>
#include <cstdint>

#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

// The list demo's title as a layout object: it measures the width it is
// offered and a fixed height, and puts the title's model where the layout
// places it (hundredths of a unit, y down from the area's top-left corner).
class cDemoListTitle : public GUI::cGUILayoutContainer {
 public:
  static constexpr std::int32_t kHeight = 60;

  explicit cDemoListTitle(cGUIJYMovieNodeOwner title) : mTitle(std::move(title)) {}

  bool OnMeasure(const GUI::sGUILayoutMeasureParam& spec) override;
  bool OnLayout(const GUI::sGUILayoutRefPosition& at, const GUI::sGUILayoutSize& size) override;
  const GUI::cGUILayoutParam* GetParams() const override { return nullptr; }
  // Where the last layout placed it.
  const std::array<std::int32_t, 2>& GetPlacedAt() const { return mPlacedAt; }

 private:
  cGUIJYMovieNodeOwner mTitle;
  std::array<std::int32_t, 2> mPlacedAt = {};
};
