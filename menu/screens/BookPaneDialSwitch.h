#pragma once

#include <cstdint>

#include "gui/components/DialSwitch.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"

namespace Jy::Fp {
class Transformable;
}

class cBookScreen;

// Links this file's classes.
void EnsureBookPaneDialsLinked();

// A book's page dial: one option per page, each one dial width wide, in
// book order, so that turning past the last page goes on with the first.
// As the dial turns it asks the book to show and hide pages, slides every
// shown page along its slot's page animation and tells the book which page
// lies under the dial. A movement started by the player or a Next/Prev
// sounds one page turn, only once the dial moves faster than 15.
class cBookPaneDialSwitch : public cDialSwitchBaseComponent {
  RTI_DECLARE_CLASS(cBookPaneDialSwitch)

 public:
  struct sOption {
    float centre = 0.0f;
    float width = 0.0f;
    std::int32_t page = -1;
  };
  static constexpr float kButtonSwitchSpeed = 25.0f;
  static constexpr float kScrollerMaxSpeed = 40.0f;
  static constexpr float kScrollerAcceleration = 50.0f;
  static constexpr float kScrollerDeceleration = 50.0f;
  static constexpr float kSoundSpeed = 15.0f;

  cBookPaneDialSwitch();

  void SetOwner(cBookScreen* book) { mBook = book; }
  cBookScreen* GetOwner() const { return mBook; }
  // The option to rest on at the next activation; out of range is the first.
  void SetStartPage(std::int32_t page) { mStartPage = page; }
  void SetPageRatios(float landscape, float portrait) {
    mPageRatio = landscape;
    mPageRatioP = portrait;
  }

  void OnScrollStarted() override;
  void OnSwitchAnimStart() override {}
  void OnScrollFinished() override;
  void OnDialPositionChanged() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(std::int32_t visibleIndex) override;
  void SetupVisibleOption(sVisibleOption& option, float bandOffset) override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  std::int32_t GetOptionNum() const override { return mOptions.count; }
  sOptionInfo GetOptionInfo(std::int32_t index) const override;

  const Jy::DynamicArray<sOption>& GetOptions() const { return mOptions; }
  bool IsUserScroll() const { return mUserScroll; }
  float GetPageRatio() const { return mPageRatio; }
  float GetPageRatioP() const { return mPageRatioP; }

 protected:
  // The page-turn sound, by the scroller's direction.
  void PlayPageTurn() const;
  const sOption* OptionOf(const sVisibleOption& visible) const;

  Jy::DynamicArray<sOption> mOptions;
  cBookScreen* mBook = nullptr;
  std::int32_t mStartPage = -1;
  bool mUserScroll = false;
  float mPageRatio = 0.65f;
  float mPageRatioP = 0.75f;
};

// The page dial driving one baked animation ("Anim" below the dial's node)
// instead of the pages' own: the shown pages are parked in the model's
// numbered page spaces and the materials "ColorMat1", ... take the GUI
// colours from the first shown page on. Every page change of a movement
// sounds, at any speed.
class cBookPaneJYADialSwitch : public cBookPaneDialSwitch {
  RTI_DECLARE_CLASS(cBookPaneJYADialSwitch)

 public:
  cBookPaneJYADialSwitch();

  void Activate() override;
  void SetupNodes() override;
  void OnScrollFinished() override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  void SetColors(std::int32_t page);

  const Jy::DynamicArray<Jy::Fp::Transformable*>& GetPageSpaces() const { return mPages; }
  std::int32_t GetColorMaterialCount() const { return mColorMats.count; }
  const cGUIJYMovieNodeOwner& GetColorMaterial(std::int32_t i) const { return mColorMats[i]; }
  const cGUIJYMovieNodeOwner& GetAnim() const { return mAnimNode; }

 private:
  // The page's node onto page space i, drawn behind the ones before it.
  void PlacePage(std::int32_t page, std::int32_t space);

  cGUIJYMovieNodeOwner mAnimNode;
  Jy::DynamicArray<Jy::Fp::Transformable*> mPages;
  Jy::DynamicArray<cGUIJYMovieNodeOwner> mColorMats;
};
