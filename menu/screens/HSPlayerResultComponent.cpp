/*
 * Drives one row of the hot-seat result screen. SetupNodes resolves the row's child nodes below
 * its root, and SetData fills in the name, the score, the rank icon and the colour. Activate
 * rewinds "in" and enters kWaiting. Update then counts down the delay, starts the clip, keeps the
 * sliding panel clipped to the screen's area and drops kFlagProcessing when the clip stops.
 * Deactivate runs the same cycle with "out" and a reversed delay. Deactivated hides the row and
 * releases the screen's rank texture.
 */
#include "menu/screens/HSPlayerResultComponent.h"

#include <cstring>
#include <limits>

#include "gui/GUI.h"
#include "gui/GUIJYTexture.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/EffectMaterial.h"
#include "menu/widgets/WidgetAnim.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"

RTI_DEFINE_CLASS(cHSPlayerResultComponent)
void cHSPlayerResultComponent::InitClass(cClassRTIBase* rti, cHSPlayerResultComponent*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

namespace {

// Whole scores, never in millions.
constexpr std::int64_t kNeverAbbreviated = std::numeric_limits<std::int64_t>::max();

// Uses the GUI param holder's text when there is one, then the string table. The static empty
// string is there so the reference it returns stays valid when neither source exists.
const Jy::Ucs2& TextOf(const char* key) {
  static const Jy::Ucs2 none;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder())
    return holder->GetText(Jy::PureString(key));
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(Jy::PureString(key)) : none;
}

}  // namespace

cHSPlayerResultComponent::cHSPlayerResultComponent(GUI::cGUIComponentGroup* group,
                                                   const Jy::SharedPointer<cGUIJYMovie>& movie,
                                                   const Jy::PureString& path, std::int32_t id,
                                                   const cGUIJYMovieNodeOwner* clipArea)
    : cBasicGUIComponent(group, movie, path, id), mClipArea(clipArea) {
  ClearFlags(kFlagAutoActivate);
}

cHSPlayerResultComponent::cHSPlayerResultComponent() { ClearFlags(kFlagAutoActivate); }

// Resolves the path below the row's own root. A missing node or an unset root invalidates the
// owner instead of leaving an earlier node in it.
void cHSPlayerResultComponent::Child(cGUIJYMovieNodeOwner& owner, const char* path) const {
  cGUIJYMovieNode* node = mOwner.IsValid() ? mOwner.FindNodeByName(Jy::PureString(path)) : nullptr;
  if (node != nullptr)
    owner.Set(mOwner.GetMovie(), node);
  else
    owner.Invalidate();
}

void cHSPlayerResultComponent::SetupNodes() {
  // The row runs its node itself (Update), on the clock of its entrance:
  // the screen's movie passes it by, so its clips never run twice a frame.
  if (cGUIJYMovieNode* node = mOwner.IsValid() ? mOwner.GetNode() : nullptr)
    node->SetFlag(cGUIJYMovieNode::kFlagProcessed, false);
  Child(mAnim, "Anim");
  Child(mPanel, "Panel");
  Child(mRankIcon, "Panel.RankIcon");
  Child(mName, "Panel.Name");
  Child(mScore, "Panel.Score");
  Child(mMaterial, "Panel.Material");
}

void cHSPlayerResultComponent::SetData(std::int32_t player, std::int32_t rank, std::int64_t score,
                                       std::int32_t color, cGUIJYTexture* rankTexture) {
  Jy::Ucs2 name;
  // The localized pattern is filled with the player number, not the rank.
  name.format(TextOf("HOT_SEAT_PLAYER"), player);
  mName.SetScaleText(name, kFontSize, kMinFontSize);
  BufferedUcs2 digits;
  // Passing the largest int64 as the threshold makes every score print in full digits.
  getScoreString(score, digits, kNeverAbbreviated);
  mScore.SetScaleText(static_cast<const Jy::PureUcs2&>(digits), kFontSize, kMinFontSize);
  // Only ranks 1 to 3 keep the texture. Rank 0, negative ranks and rank 4 or above give null, so
  // the icon is hidden.
  mRankTexture = rank >= 1 && rank <= 3 ? rankTexture : nullptr;
  if (cGUIJYPlaneNode* icon = mRankIcon.AsPlane()) {
    if (mRankTexture != nullptr) {
      icon->SetTexture(mRankTexture);
      mRankIcon.Show();
    } else {
      mRankIcon.Hide();
    }
  }
  Jy::EffectMaterial* material = mMaterial.AsMaterial(0);
  const std::int32_t index =
      material != nullptr ? material->findParameterIndexByName(Jy::PureString("color")) : -1;
  // With no material or no "color" parameter, SetData stops here: the texts and the icon are
  // already set, and the colour stays as it is.
  if (index < 0) return;
  // The material's own colour, for the players without one: a row shows
  // another player each game.
  if (!mOwnColorKept) {
    // Runs once per component, since the flag is never cleared. Later players' colours never
    // overwrite the saved original.
    std::memcpy(mOwnColor, material->parameters[index].value, sizeof mOwnColor);
    mOwnColorKept = true;
  }
  const auto bits = static_cast<std::uint32_t>(color);
  const auto channel = [bits](int shift) { return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f; };
  // For example, 0xD03030 gives 0xD0/255 ≈ 0.816 for red and 0x30/255 ≈ 0.188 for green and blue.
  // Because 0 means "keep the material's own", pure black cannot be requested.
  const Jy::Point3_float rgb = color != 0 ? Jy::Point3_float{channel(16), channel(8), channel(0)}
                                          : Jy::Point3_float{mOwnColor[0], mOwnColor[1], mOwnColor[2]};
  material->animatableSet(index, rgb);
}

void cHSPlayerResultComponent::Activate() {
  // Repeated activation is ignored, so the delay and the clip are not restarted.
  if (HasFlags(kFlagActive)) return;
  SetFlags(kFlagActive | kFlagProcessing);
  mOwner.Show();
  // The clip is only rewound here. Update starts it once mInDelay has run out.
  WidgetAnim::Rewind(mAnim.AsAnim(), "in");
  mDelay = mInDelay;
  mPhase = kWaiting;
}

void cHSPlayerResultComponent::Update(float dt) {
  if (cGUIJYMovieNode* node = mOwner.IsValid() ? mOwner.GetNode() : nullptr) {
    node->Process(dt);
    node->ValidateWorldMatrix();
  }
  cGameGUIJYAnim* anim = mAnim.AsAnim();
  switch (mPhase) {
    case kWaiting:
      mDelay -= dt;
      // The test is strict, so a delay of 0.1 with 0.016-second frames starts on the seventh
      // Update (0.1 − 7 × 0.016 = −0.012).
      if (mDelay < 0.0f) {
        if (anim != nullptr) anim->SetPlaying(true);
        mPhase = kAnimating;
      }
      break;
    case kAnimating:
      // Applied every frame while the clip moves the panel, so the row stays cut to the screen's
      // clip area.
      if (mClipArea != nullptr && mClipArea->IsValid() && mPanel.IsValid())
        mPanel.SetWorldBorder(*mClipArea, 0);
      if (WidgetAnim::Stopped(anim)) {
        mPhase = kDone;
        // Clearing kFlagProcessing marks the row's transition as finished.
        ClearFlags(kFlagProcessing);
      }
      break;
    default:
      break;
  }
}

void cHSPlayerResultComponent::Deactivate() {
  if (!HasFlags(kFlagActive)) return;
  ClearFlags(kFlagActive);
  WidgetAnim::Rewind(mAnim.AsAnim(), "out");
  // The last row in leaves first.
  mDelay = mOutBase - mInDelay;
  mPhase = kWaiting;
  SetFlags(kFlagProcessing);
}

void cHSPlayerResultComponent::Deactivated() {
  ClearFlags(kFlagActive | kFlagProcessing);
  mPhase = kDone;
  // The icon is reset, the texture dropped and the root hidden only while the movie exists and is
  // shown. Otherwise just the flags and the phase are reset.
  if (mOwner.GetMovie().get() == nullptr || !mOwner.GetMovie()->IsShown()) return;
  if (cGUIJYPlaneNode* icon = mRankIcon.AsPlane()) icon->SetDefaultTexture(false);
  mRankTexture = nullptr;
  mOwner.Hide();
}
