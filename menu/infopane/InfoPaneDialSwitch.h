#pragma once

#include <cstdint>

#include "gui/components/DialSwitch.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/containers/DynamicArray.h"

namespace Jy::Fp {
class Transformable;
}

namespace GUI {
class cGUIScreen;
}

class cGameGUIJYAnim;
class cInfoPane;
class cInfoPaneLayer;

// What the page dials of the info panes and of the books share: the baked
// page-turn animation, the numbered page spaces and the colour materials.
namespace PageDial {
// The page spaces "dummy_info_page1", ... of the model holding the dial (the
// parent of a plain group node) and the materials "ColorMat1", ... below
// the dial's node, each list up to the first missing number.
void CollectPagesAndColors(const cGUIJYMovieNodeOwner& dial, Jy::DynamicArray<Jy::Fp::Transformable*>& pages,
                           Jy::DynamicArray<cGUIJYMovieNodeOwner>& colorMats);
// The places of the right and left dummies as seen from the main one, which
// a page animation slides between; false without all three.
bool SlideTransforms(const Jy::Fp::Transformable* main, const Jy::Fp::Transformable* right,
                     const Jy::Fp::Transformable* left, Jy::Matrix_float& toRight, Jy::Matrix_float& toLeft);
// The offset around a loop of that period: reduced by one period when above
// it, raised by one when below its negative.
float LoopOffset(float offset, float period);
// The animation at the time for an offset of q option widths: into the
// second clip for q > 0, back from the first clip's start otherwise. An
// animation with fewer than two clips is left alone.
void SeekTurnAnim(cGameGUIJYAnim* anim, float q);
// Material i takes colour (first + i) modulo the smaller of the GUI colour
// table's size and the option count; nothing without both.
void SetColors(const Jy::DynamicArray<cGUIJYMovieNodeOwner>& colorMats, std::int32_t first,
               std::int32_t optionCount);
}  // namespace PageDial

// The info-pane layer's dial: one option per pane with something to show
// (and the focused pane), one dial width each, in pane order. It hands pane
// screens to the layer as they enter and leave its window and tells the
// layer which pane lies under the dial position. Every scroll it starts is
// reported to the layer as the player's.
class cInfoPaneDialSwitchBase : public cDialSwitchComponent {
  RTI_DECLARE_ABSTRACT_CLASS(cInfoPaneDialSwitchBase)

 public:
  struct sOption {
    float centre = 0.0f;
    float width = 0.0f;
    GUI::cGUIScreen* screen = nullptr;
    cInfoPane* pane = nullptr;
    cGUIJYMovieNodeOwner root;
  };
  static constexpr float kButtonSwitchSpeed = 25.0f;
  static constexpr float kScrollerMaxSpeed = 40.0f;
  static constexpr float kScrollerAcceleration = 50.0f;
  static constexpr float kScrollerDeceleration = 50.0f;

  cInfoPaneDialSwitchBase();

  void SetLayer(cInfoPaneLayer* layer) { mLayer = layer; }
  cInfoPaneLayer* GetLayer() const { return mLayer; }

  void OnScrollStarted() override;
  void OnSwitchAnimStart() override {}
  void OnScrollFinished() override;
  void InitOptions() override;
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(std::int32_t visibleIndex) override;
  void SetupVisibleOption(sVisibleOption& option, float bandOffset) override;
  std::int32_t GetOptionNum() const override { return mOptions.count; }
  sOptionInfo GetOptionInfo(std::int32_t index) const override;

  // Built once per layer movie.
  virtual void InitAnimations(const cGUIJYMovieNodeOwner& paneBox) = 0;
  // Puts the dial on the screen's option; a moving dial (or `force`) is
  // brought to rest there at once.
  virtual void UpdateDialPos_Silent(GUI::cGUIScreen* screen, bool force);
  // Rebuilds the options when the set of panes differs from the mask.
  virtual void CheckOptions(std::uint32_t mask);

  const Jy::DynamicArray<sOption>& GetOptions() const { return mOptions; }
  std::uint32_t GetOptionMask() const { return mOptionMask; }
  bool IsClickPending() const { return mClickPending; }
  // The option of a screen, or -1.
  std::int32_t FindOption(const GUI::cGUIScreen* screen) const;

 protected:
  // The page-turn sound, by the scroller's direction.
  void PlayPageTurn() const;
  sOption* OptionOf(const sVisibleOption& visible);
  float Width() const;

  cInfoPaneLayer* mLayer = nullptr;
  Jy::DynamicArray<sOption> mOptions;
  std::uint32_t mOptionMask = 0;
  bool mClickPending = false;
  bool mStepPending = false;
};

// Slides every pane along its model animation between the layer's right,
// main and left dummy spaces as the dial turns; the page-turn sound plays
// only above speed 15.
class cInfoPaneDefaultDialSwitch : public cInfoPaneDialSwitchBase {
  RTI_DECLARE_CLASS(cInfoPaneDefaultDialSwitch)

 public:
  static constexpr float kSoundSpeed = 15.0f;

  void InitAnimations(const cGUIJYMovieNodeOwner& paneBox) override;
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
};

// Parks the panes in the movie's numbered page spaces ("dummy_info_page1",
// ...) and drives one movie animation ("Anim"), recolouring the materials
// "ColorMat1", ... from the GUI colour table as the dial turns; the
// page-turn sound plays at any speed.
class cInfoPaneJYADialSwitch : public cInfoPaneDialSwitchBase {
  RTI_DECLARE_CLASS(cInfoPaneJYADialSwitch)

 public:
  cInfoPaneJYADialSwitch();

  void SetupNodes() override;
  void Activate() override;
  void InitAnimations(const cGUIJYMovieNodeOwner&) override {}
  void UpdateVisibleOption(sVisibleOption& option, float relativePosition, float dialPosition) override;
  void OnScrollFinished() override;
  void SetColors(std::int32_t first) { PageDial::SetColors(mColorMats, first, mOptions.count); }

  const Jy::DynamicArray<Jy::Fp::Transformable*>& GetPageSpaces() const { return mPages; }
  std::int32_t GetColorMaterialCount() const { return mColorMats.count; }
  const cGUIJYMovieNodeOwner& GetColorMaterial(std::int32_t i) const { return mColorMats[i]; }
  const cGUIJYMovieNodeOwner& GetAnim() const { return mAnimNode; }

 private:
  cGUIJYMovieNodeOwner mAnimNode;
  Jy::DynamicArray<Jy::Fp::Transformable*> mPages;
  Jy::DynamicArray<cGUIJYMovieNodeOwner> mColorMats;
};
