/*
 * Shows the penalty and goal of a multiplayer-like meta game as two labels in their own GUI movie
 * over the HUD. cMetaGameTexts builds both texts from the string table and reports which of them
 * changed, and the layer writes only those into the labels. The layer follows the in-game HUD's
 * shown and hidden events. Each frame, Process decides whether the labels belong on screen and
 * refreshes the texts while they do. Initialize creates the movie and labels, so it must run
 * before PostInitialize and Activate.
 */
#include "menu/hud/MetaGameInfoLayer.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "gui/GUI.h"
#include "gui/components/Labels.h"
#include "menu/LOMGUIParamHolder.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"
#include "table/MetaGame.h"
#include "table/PlayTable.h"

void EnsureMetaGameInfoLayerLinked() {}

namespace {

// Without a string table the parameter is printed on its own; otherwise the key's table string is
// the format pattern.
Jy::Ucs2 Formatted(const char* key, const Jy::PureUcs2& parameter) {
  Jy::Ucs2 out;
  if (StringTable::sInstance == nullptr) {
    out.format(Jy::PureString("%n"), parameter);
    return out;
  }
  out.format(StringTable::sInstance->getData(Jy::PureString(key)), parameter);
  return out;
}

Jy::Ucs2 ScoreLimitText(std::int64_t limit) {
  // The limit is held to the 32-bit range before formatting, so 3e9 is shown as INT_MAX.
  const auto clamped =
      static_cast<std::int32_t>(limit > INT_MAX ? INT_MAX : (limit < INT_MIN ? INT_MIN : limit));
  return Formatted("INGAME_SCORELIMIT", getScoreLimitString(clamped));
}

}  // namespace

// ---------------------------------------------------------------- texts

Jy::Ucs2 cMetaGameTexts::TimeLeftText(std::int32_t seconds) {
  char clock[32];
  // 125 seconds gives "02:05".
  std::snprintf(clock, sizeof clock, "%02d:%02d", seconds / 60, seconds % 60);
  Jy::Ucs2 time;
  time.format(Jy::PureString("%n"), Jy::PureString(clock));
  return Formatted("INGAME_TIMELIMIT", time);
}

cMetaGameTexts::sChange cMetaGameTexts::Update(const cZaruvidMetaGame* metaGame) {
  sChange change;
  // Marking the texts as set keeps the first-time branch from running again until Reset, and no
  // change is reported.
  if (metaGame == nullptr || !metaGame->IsMultiplayLike()) {
    mTextsSet = true;
    return change;
  }
  const std::int64_t limit = metaGame->GetLimit();
  if (!mTextsSet) {
    mPenalty = Formatted("INGAME_PENALTY", getPenaltyString(metaGame->GetPenalty()));
    if (limit < 0) {
      // A negative limit means a timed race. INT_MAX differs from any clamped time, so the next
      // call writes the clock.
      mLastSeconds = INT_MAX;
      mGoal = Formatted("INGAME_TIMELIMIT", Jy::PureUcs2());
    } else {
      mGoal = ScoreLimitText(limit);
    }
    mTextsSet = true;
    change.penalty = change.goal = true;
    return change;
  }
  // Only a timed race changes its goal text, once per whole second.
  if (limit >= 0) return change;
  // The time is rounded to whole seconds and held within ±2e9 so the cast stays in the int32
  // range: 59.6 becomes 60, shown as "01:00". A negative time shows the score-limit text instead.
  const float left = std::round(metaGame->GetTimeLeft());
  const auto seconds = static_cast<std::int32_t>(left < -2.0e9f ? -2.0e9f : (left > 2.0e9f ? 2.0e9f : left));
  if (seconds == mLastSeconds) return change;
  mGoal = seconds >= 0 ? TimeLeftText(seconds) : ScoreLimitText(limit);
  mLastSeconds = seconds;
  change.goal = true;
  return change;
}

// ---------------------------------------------------------------- the layer

RTI_DEFINE_LAYER_CLASS(cMetaGameInfoLayer)
void cMetaGameInfoLayer::InitClass(cClassRTIBase* rti, cMetaGameInfoLayer*) {
  RTI_ADD_PARENT(rti, cLOMGUILayer);
}

cMetaGameInfoLayer::cMetaGameInfoLayer() = default;

cMetaGameInfoLayer::cMetaGameInfoLayer(const Jy::PureString& name, std::int16_t priority, Table* host,
                                       const cZaruvidMetaGame* metaGame)
    : cLOMGUILayer(name), mHost(host), mMetaGame(metaGame) {
  SetPriority(priority);
}

cMetaGameInfoLayer::~cMetaGameInfoLayer() = default;

void cMetaGameInfoLayer::Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) {
  mMovie = Jy::SharedPointer<cGUIJYMovie>(new cGUIJYMovie("meta_game_gui.cfg"));
  mMovie->Initialize(repository, library, nullptr);
  const char* paths[2] = {"Root.MultiplayPenalty", "Root.MultiplayGoal"};
  for (std::int32_t i = 0; i < 2; ++i) {
    // Auto-activation is cleared, so the labels activate only when UpdateMetaGameText finds a
    // race.
    mLabels[i] = new cSimpleLabelComponent(&mGroup, mMovie, Jy::PureString(paths[i]), i, false);
    mLabels[i]->ClearFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  mGroup.Initialize();
}

void cMetaGameInfoLayer::PostInitialize() {
  mMovie->PostInitialize();
  // Without a current param holder no HUD events are registered, and nothing here calls Activate
  // or Deactivate.
  if (cLOMGUIParamHolder* params = cLOMGUIParamHolder::Current()) {
    mOnHudShown.Register(
        params->InGameGUIActivatedEvent,
        PlatformLib::EventDelegate<void()>::create<cMetaGameInfoLayer, &cMetaGameInfoLayer::Activate>(*this));
    mOnHudHidden.Register(
        params->InGameGUIDeactivatedEvent,
        PlatformLib::EventDelegate<void()>::create<cMetaGameInfoLayer, &cMetaGameInfoLayer::Deactivate>(
            *this));
  }
  mGroup.PostInitialize();
}

void cMetaGameInfoLayer::Destroy() {
  // After these calls the HUD events no longer reach this layer.
  mOnHudShown.Unregister();
  mOnHudHidden.Unregister();
  if (mMovie.get() != nullptr && mMovie->IsShown()) mMovie->Hide();
  mActive = false;
}

bool cMetaGameInfoLayer::ShowsLabels(const Table* host) {
  // Labels need a display size of at least 2, and either a visible dot matrix or a running game on
  // a PlayTable.
  if (host == nullptr || host->GetDMSize() < 2) return false;
  const auto* play = dynamic_cast<const PlayTable*>(host);
  return host->dotMatrixVisible || (play != nullptr && play->gameRunning);
}

void cMetaGameInfoLayer::ShowLabels(bool shown) {
  for (cSimpleLabelComponent* label : mLabels) {
    if (label == nullptr) continue;
    if (shown) {
      label->GetOwner().Show();
    } else {
      label->GetOwner().Hide();
    }
  }
}

void cMetaGameInfoLayer::Activate() {
  if (mMovie.get() != nullptr && !mMovie->IsShown()) mMovie->Show();
  mGroup.Activate();
  // Reset makes the next text update a first one, so both labels are activated and given fresh
  // text.
  mTexts.Reset();
  UpdateMetaGameText();
  mActive = true;
  mLargeDisplay = mHost != nullptr && mHost->GetDMSize() > 1;
  mShown = ShowsLabels(mHost);
  // Both ways: labels hidden under an earlier small display (or never shown
  // since their set-up) come back when the rule now holds.
  ShowLabels(mShown);
}

void cMetaGameInfoLayer::Deactivate() {
  if (mMovie.get() != nullptr && mMovie->IsShown()) mMovie->Hide();
  mActive = false;
}

void cMetaGameInfoLayer::Process(float dt) {
  if (!mActive) return;
  mGroup.Update(dt);
  mLargeDisplay = mHost != nullptr && mHost->GetDMSize() > 1;
  const bool shown = ShowsLabels(mHost);
  if (shown != mShown) {
    mShown = shown;
    // While the labels are hidden their texts are not updated, so a reset on reappearing rewrites
    // both.
    if (shown) mTexts.Reset();
    ShowLabels(shown);
  }
  if (!mShown) return;
  UpdateMetaGameText();
  if (mMovie.get() != nullptr) mMovie->Process(dt);
}

void cMetaGameInfoLayer::UpdateMetaGameText() {
  // This must be read before Update, which marks the texts as set.
  const bool first = !mTexts.AreTextsSet();
  const cMetaGameTexts::sChange change = mTexts.Update(mMetaGame);
  const bool race = mMetaGame != nullptr && mMetaGame->IsMultiplayLike();
  if (!race) {
    // Nothing to state: the labels stay empty.
    if (first)
      for (cSimpleLabelComponent* label : mLabels)
        if (label != nullptr) label->Deactivated();
    return;
  }
  if (first)
    for (cSimpleLabelComponent* label : mLabels)
      if (label != nullptr) label->Activate();
  // Only changed texts are written; in a timed race the goal label is rewritten once per second.
  if (change.penalty && mLabels[kPenaltyLabel] != nullptr)
    mLabels[kPenaltyLabel]->SetText(mTexts.GetPenalty());
  if (change.goal && mLabels[kGoalLabel] != nullptr) mLabels[kGoalLabel]->SetText(mTexts.GetGoal());
}
