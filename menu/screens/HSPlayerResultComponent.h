#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

class cGUIJYTexture;

// One row of the hot-seat result screen: the player's name, score, rank
// icon and colour. It slides in after its own delay and, when the screen
// leaves, out in the reverse order of arrival (the later a row came, the
// sooner it goes).
//
// Nodes below its root: "Anim" (clips "in" and "out"), "Panel",
// "Panel.RankIcon", "Panel.Name", "Panel.Score" and, optionally,
// "Panel.Material" (the row's colour).
class cHSPlayerResultComponent : public cBasicGUIComponent {
  RTI_DECLARE_CLASS(cHSPlayerResultComponent)

 public:
  enum ePhase : std::int32_t { kWaiting = 0, kAnimating = 1, kDone = 2 };
  // The name's shrink-to-fit range.
  static constexpr float kFontSize = 32.0f;
  static constexpr float kMinFontSize = 12.0f;

  // The clip area is the screen's; the component does not activate with
  // its group: the screen activates only the rows it fills.
  cHSPlayerResultComponent(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                           const Jy::PureString& path, std::int32_t id, const cGUIJYMovieNodeOwner* clipArea);
  cHSPlayerResultComponent();

  void PostInitialize() override { SetupNodes(); }
  void Activate() override;
  void Update(float dt) override;
  void Deactivate() override;
  void Deactivated() override;
  void SetupNodes() override;

  // The row's texts, rank icon (rank 4 and above: none) and colour
  // (0xRRGGBB; 0 keeps the material's own). The rank texture is the
  // screen's, kept loaded while the row shows it.
  void SetData(std::int32_t player, std::int32_t rank, std::int64_t score, std::int32_t color,
               cGUIJYTexture* rankTexture);

  void SetInDelay(float delay) { mInDelay = delay; }
  void SetOutBase(float base) { mOutBase = base; }
  float GetInDelay() const { return mInDelay; }
  float GetDelay() const { return mDelay; }
  std::int32_t GetPhase() const { return mPhase; }
  const cGUIJYTexture* GetRankTexture() const { return mRankTexture; }
  const cGUIJYMovieNodeOwner& GetAnim() const { return mAnim; }
  const cGUIJYMovieNodeOwner& GetPanel() const { return mPanel; }
  const cGUIJYMovieNodeOwner& GetRankIcon() const { return mRankIcon; }
  const cGUIJYMovieNodeOwner& GetName() const { return mName; }
  const cGUIJYMovieNodeOwner& GetScore() const { return mScore; }
  const cGUIJYMovieNodeOwner& GetMaterial() const { return mMaterial; }

 private:
  void Child(cGUIJYMovieNodeOwner& owner, const char* path) const;

  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mPanel;
  cGUIJYMovieNodeOwner mRankIcon;
  cGUIJYMovieNodeOwner mName;
  cGUIJYMovieNodeOwner mScore;
  cGUIJYMovieNodeOwner mMaterial;
  float mInDelay = 0.0f;
  float mOutBase = 0.0f;
  float mDelay = 0.0f;
  std::int32_t mPhase = kDone;
  const cGUIJYMovieNodeOwner* mClipArea = nullptr;
  cGUIJYTexture* mRankTexture = nullptr;
  // The row material's colour before any player's was put on it.
  float mOwnColor[3] = {1.0f, 1.0f, 1.0f};
  bool mOwnColorKept = false;
};
