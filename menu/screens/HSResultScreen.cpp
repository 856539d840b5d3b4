/*
 * Runs the result screen of a hot-seat game. SetPlayers stores up to four players. OnInitialize
 * creates the Restart and Home buttons and four row components, and loads the three rank textures.
 * StartActivation sorts the players, and for each rank Placement picks a slot and a delay.
 * SetPlayer then activates the row, fills it in and pins its model node to the panel's
 * "dummy_pos0N" space. Activation and deactivation both wait for the buttons' clip to stop, and
 * clicks or pad buttons 0 and 1 restart the table or go home.
 */
#include "menu/screens/HSResultScreen.h"

#include <algorithm>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/GUIParamHolder.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/base/Fatal.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "menu/GUISFX.h"
#include "menu/screens/HSPlayerResultComponent.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/WidgetAnim.h"

RTI_DEFINE_CLASS(cHSResultScreen)
void cHSResultScreen::InitClass(cClassRTIBase* rti, cHSResultScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  RTI_ADD_PROPERTY(rti, cHSResultScreen, "Color1", mColor1);
  RTI_ADD_PROPERTY(rti, cHSResultScreen, "Color2", mColor2);
  RTI_ADD_PROPERTY(rti, cHSResultScreen, "Color3", mColor3);
  RTI_ADD_PROPERTY(rti, cHSResultScreen, "Color4", mColor4);
}

namespace {

// Row i gets component id kFirstRow + i.
constexpr const char* kRowPaths[cHSResultScreen::kMaxPlayers] = {
    "Root.Players.Player01", "Root.Players.Player02", "Root.Players.Player03", "Root.Players.Player04"};

// The landscape table: slot per rank for two, three and four players.
constexpr std::int32_t kLandscapeSlots[3][cHSResultScreen::kMaxPlayers] = {
    {3, 5, 0, 0}, {1, 2, 6, 0}, {1, 2, 6, 7}};

}  // namespace

cHSResultScreen::cHSResultScreen() = default;
cHSResultScreen::~cHSResultScreen() {
  for (cGUIJYTexture& texture : mRankTextures) texture.Destroy();
}

std::int32_t cHSResultScreen::ColorOf(std::int32_t player) const {
  switch (player) {
    case 1:
      return mColor1;
    case 2:
      return mColor2;
    case 3:
      return mColor3;
    case 4:
      return mColor4;
    default:
      return 0;
  }
}

void cHSResultScreen::SetPlayers(const sHotSeatPlayer* players, std::int32_t count) {
  // A null list or a negative count gives zero players. For example, a count of 6 keeps only the
  // first 4.
  mCount = players == nullptr || count < 0 ? 0 : std::min(count, kMaxPlayers);
  for (std::int32_t i = 0; i < mCount; ++i) mPlayers[i] = players[i];
}

bool cHSResultScreen::Placement(std::int32_t orientation, std::int32_t count, std::int32_t rank,
                                std::int32_t& slot, float& delay) {
  if (rank < 0 || rank >= count || count > kMaxPlayers) return false;
  // Rank 0 enters after 0.05 and rank 3 after 0.2.
  delay = static_cast<float>(rank + 1) * kRowStagger;
  // The landscape table answers orientations 1 and 3, the centred rule 0
  // and 2, by the orientation codes as the layout was made for them.
  if (orientation == 1 || orientation == 3) {
    if (count < 2) return false;
    slot = kLandscapeSlots[count - 2][rank];
    return true;
  }
  // The centred rule puts rows two slots apart around slot 4. Two players get slots 3 and 5, three
  // players get 2, 4 and 6, and four players get 1, 3, 5 and 7. One player gets slot 4, while the
  // landscape branch refuses a single player.
  slot = 2 * rank - count + 5;
  return true;
}

void cHSResultScreen::OnInitialize(Jy::LoadRepository&) {
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  new cButtonSetButton(mComponents, movie, Jy::PureString("Root.Restart"), kRestart, kRowStagger);
  new cButtonSetButton(mComponents, movie, Jy::PureString("Root.Home"), kHome, kRowStagger);
  for (std::int32_t i = 0; i < kMaxPlayers; ++i)
    new cHSPlayerResultComponent(mComponents, movie, Jy::PureString(kRowPaths[i]), kFirstRow + i, &mClipArea);
  for (std::int32_t i = 0; i < 3; ++i) {
    // A texture that fails to load is only logged. SetPlayer still hands its address to the row.
    if (!mRankTextures[i].Create(Jy::PureString(kRankTextures[i]), true))
      JY_LOG(log_gui, Jy::logWarning, "hot-seat result: the rank texture %n cannot be loaded",
             Jy::PureString(kRankTextures[i]));
  }
  mScreen->AutoRegisterTouchableComponents(true);
}

void cHSResultScreen::OnPostInitialize() {
  for (cGUIJYTexture& texture : mRankTextures) texture.Upload();
  cDelayedActivationScreen::OnPostInitialize();
  // Restart holds the first focus: confirm plays again.
  auto* restart = mComponents != nullptr && mComponents->FindComponent(kRestart) >= 0
                      ? dynamic_cast<cButtonSetButton*>(mComponents->GetComponent(kRestart))
                      : nullptr;
  // Confirm lands on Restart first, as set here after the base post-initialize.
  if (restart != nullptr && mNavigation != nullptr) mNavigation->mFirst = &restart->GetNavNode();
}

void cHSResultScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  mPanel.Set(movie, Jy::PureString("Root.Panel"));
  // This is the area every row clips its panel to while its clip plays.
  mClipArea.Set(movie, Jy::PureString("Root.Panel.ContentClipArea"));
  mAnim.Set(movie, Jy::PureString("Root.Anim"));
  mButtonsAnim.Set(movie, Jy::PureString("Root.Buttons.Anim"));
}

void cHSResultScreen::StartActivation() {
  ActivateButtonLayer();
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    anim->ActivateClip(0);
    anim->SetPlaying(false);
    // Jumping to the clip's end time shows the final pose without playing it. Validating the root
    // then updates world matrices before the rows are pinned to the panel's spaces.
    anim->SetTime(anim->GetToTime());
    if (mScreen != nullptr && mScreen->GetMovie().get() != nullptr &&
        mScreen->GetMovie()->GetRoot() != nullptr)
      mScreen->GetMovie()->GetRoot()->ValidateWorldMatrix();
  }
  WidgetAnim::Play(mButtonsAnim.AsAnim(), "in");
  // Best first; an equal score keeps the host's order, the higher player
  // number first.
  std::stable_sort(mPlayers, mPlayers + mCount,
                   [](const sHotSeatPlayer& a, const sHotSeatPlayer& b) { return a.score > b.score; });
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // Without a param holder the orientation is 0, which uses the centred rule.
  const std::int32_t orientation = holder != nullptr ? holder->GetOrientation() : 0;
  for (std::int32_t i = 0; i < mCount; ++i) {
    std::int32_t slot = 0;
    float delay = 0.0f;
    // A count Placement refuses is fatal, for example a single player in orientation 1 or 3. With
    // zero players the loop is skipped.
    if (!Placement(orientation, mCount, i, slot, delay))
      JY_FATAL("a hot-seat result for other than 2 to 4 players");
    SetPlayer(i, slot, delay);
  }
  gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPage));
}

void cHSResultScreen::SetPlayer(std::int32_t index, std::int32_t slot, float delay) {
  if (mComponents == nullptr || index < 0 || index >= mCount) return;
  auto* row = dynamic_cast<cHSPlayerResultComponent*>(mComponents->GetComponent(kFirstRow + index));
  if (row == nullptr) return;
  mComponents->ActivateComponent(kFirstRow + index);
  Jy::EmbeddedString<16> name;
  // Slot 3 gives "dummy_pos03". The single "0" prefix suits slots 1 to kSlots.
  name.format("dummy_pos0%n", slot);
  Jy::Fp::Model* panel = mPanel.AsModel();
  if (panel == nullptr) JY_FATAL("the hot-seat result screen has no panel model");
  Jy::Fp::Space& space = panel->getSpaceByName(name.view());
  const sHotSeatPlayer& player = mPlayers[index];
  // The sorted index is the rank minus one, so the first three rows get gold, silver and bronze.
  cGUIJYTexture* rank = index < 3 ? &mRankTextures[index] : nullptr;
  row->SetData(player.player, index + 1, player.score, ColorOf(player.player), rank);
  row->SetInDelay(delay);
  // The same base for every row reverses the exit order. With four players it is 0.2.
  row->SetOutBase(static_cast<float>(mCount) * kRowStagger);
  // The type is checked before the cast on the next lines.
  if (!space.isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) JY_FATAL("a hot-seat slot is no space");
  if (cGUIJYModelNode* node = cGUIJYModelNode::AsModelNode(row->GetOwner().GetNode())) {
    node->SetPositionSpace(static_cast<Jy::Fp::Transformable*>(&space));
    node->ValidateWorldMatrix();
  }
}

// Activation ends once the buttons' "in" clip has stopped.
bool cHSResultScreen::OnActivate(float) { return WidgetAnim::Stopped(mButtonsAnim.AsAnim()); }

void cHSResultScreen::Deactivate(std::int32_t flags) {
  cDelayedActivationScreen::Deactivate(flags);
  WidgetAnim::Play(mButtonsAnim.AsAnim(), "out");
}

bool cHSResultScreen::OnDeactivate(float) { return WidgetAnim::Stopped(mButtonsAnim.AsAnim()); }

void cHSResultScreen::Deactivated() {
  // The list is cleared unless the screen is being reactivated, so a fresh open needs SetPlayers
  // again.
  if (GetActivationFlags() != kReactivation) mCount = 0;
  cDelayedActivationScreen::Deactivated();
}

void cHSResultScreen::OnRestart() {
  // The table restarts only when resuming the game succeeds.
  if (OnResumeGame()) RestartTable(true);
}

void cHSResultScreen::OnHome() { ChangeToMainMenu(); }

void cHSResultScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // Only event 0, the click, is handled.
  if (event != 0) return;
  if (componentId == kHome) OnHome();
  if (componentId == kRestart) OnRestart();
}

bool cHSResultScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only kind 0 is handled. Button 1 goes home, button 0 restarts, and any other button is left to
  // other handlers.
  if (event.kind != 0) return false;
  if (event.button == 1) {
    OnHome();
    return true;
  }
  if (event.button == 0) {
    OnRestart();
    return true;
  }
  return false;
}
