/*
 * Runs the screen shown after a single game ends. OnGameEnd hands it the game's finish process and
 * table before a fresh activation (flags exactly kFreshResult). StartActivation writes the score
 * and the record line, and on a fresh result clears the story, the list and the queued events.
 * OnUpdate then waits for the finish process to reach Finished and, once per fresh result, calls
 * SetupEvents: it queues the count-up events and any leaderboard place change, and it picks a
 * story to publish. mEvents plays them each frame. Confirm or a tap skips the count-up while it
 * runs; otherwise the buttons restart, open the leaderboards, go home or tell the story.
 */
#include "menu/screens/SingleResultScreen.h"

#include <limits>

#include "content/FinishSingleGame.h"
#include "content/FriendsLeaderboard.h"
#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "gui/GUIJYTexture.h"
#include "gui/GUILog.h"
#include "gui/GUIParamHolder.h"
#include "gui/components/Labels.h"
#include "gui/components/ListBox.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/layout/GUILayout.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUISFX.h"
#include "menu/result/SingleResultLBDesc.h"
#include "menu/screens/PublishToFBScreen.h"
#include "menu/widgets/ButtonSet.h"
#include "online/OnlinePlayer.h"
#include "shell/Applet.h"
#include "shell/CommonHelpers.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"
#include "telemetry/TableGameEvents.h"

RTI_DEFINE_CLASS(cSingleResultScreen)
void cSingleResultScreen::InitClass(cClassRTIBase* rti, cSingleResultScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
  // ShowTop comes from the menu data and later becomes the list descriptor's mTopCount.
  RTI_ADD_PROPERTY(rti, cSingleResultScreen, "ShowTop", mShowTop);
}

namespace {

// Whole scores, never in millions.
constexpr std::int64_t kNeverAbbreviated = std::numeric_limits<std::int64_t>::max();

// Indexed by component id from kScore (0) to kListTitle (17), so the 18 paths must stay in the
// same order as those enum values.
constexpr const char* kLabelPaths[] = {
    "Root.Panel.Score",
    "Root.Panel.DisabledMsg",
    "Root.Panel.TableName",
    "Root.Panel.TableTopScore",
    "Root.Panel.SumScore",
    "Root.Panel.OtherTables",
    "Root.Panel.OtherTablesScore",
    "Root.Panel.SuperScore",
    "Root.Panel.SuperScoreScore",
    "Root.Panel.SuperScore2",
    "Root.Panel.SuperScore2Score",
    "Root.Panel.FriendsSuperScore",
    "Root.Panel.FriendsSuperScoreScore",
    "Root.Panel.OwnedTables",
    "Root.Panel.OwnedTablesScore",
    "Root.Panel.WizardScore",
    "Root.Panel.WizardScoreScore",
    "Root.Panel.ListBox.Title",
};

// The GUI's param holder is asked first, then the string table; with neither, a static empty
// string is returned, so callers always get a valid reference.
const Jy::Ucs2& TextOf(const char* key) {
  static const Jy::Ucs2 none;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder())
    return holder->GetText(Jy::PureString(key));
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(Jy::PureString(key)) : none;
}

// Binds a throwaway node owner to the path, which lets optional movie nodes be created only when
// the movie has them.
bool NodeExists(const Jy::SharedPointer<cGUIJYMovie>& movie, const char* path) {
  cGUIJYMovieNodeOwner probe;
  probe.Set(movie, Jy::PureString(path));
  return probe.IsValid();
}

constexpr std::uint16_t kNoUnits[1] = {0};
// A zero-length view over a one-unit buffer, so the view points at real storage even though it
// holds no text.
Jy::PureUcs2 Empty() { return Jy::PureUcs2(kNoUnits, 0); }

// Each of the three checks below answers false when there is no online player.
const cOnlinePlayer* Player() { return cOnlinePlayer::Get(); }
bool IsInternet() { return Player() != nullptr && Player()->IsInternetAvailable(); }
bool IsUserOnline() { return Player() != nullptr && Player()->IsUserOnline(); }
bool IsRestricted() { return Player() != nullptr && Player()->IsOnlineRestricted(); }

}  // namespace

// The list descriptor is owned here and shared with the list box as its row handler. TV devices
// navigate with automatic focus.
cSingleResultScreen::cSingleResultScreen() : mListRows(new SingleResultLBDesc) {
  mUseAutoNav = gApplet.IsTVDevice();
}

cSingleResultScreen::~cSingleResultScreen() = default;

// Taking the address of each class's RTI object makes the linker keep their registrations; at run
// time the function does nothing.
void EnsureResultScreenClassesLinked() {
  (void)&cSingleResultScreen::s_ClassRTI;
  (void)&cPublishToFBScreen::s_ClassRTI;
}

// ---------------------------------------------------------------- set-up

void cSingleResultScreen::OnGameEnd(const PlatformLib::PPtr<cZaruvidFinishSingleGameProcess>& process,
                                    const TableInfo* table) {
  // Clears the previous game's queued events so that the next fresh activation starts from an
  // empty queue.
  mProcess = process;
  mTable = table;
  mEvents.ResetEvents(false);
}

void cSingleResultScreen::OnInitialize(Jy::LoadRepository&) {
  // Nothing is built without both the screen and its component group.
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  // One label per id, relying on ids 0 to 17 being contiguous and matching kLabelPaths.
  for (std::int32_t id = kScore; id <= kListTitle; ++id)
    new cSimpleLabelComponent(mComponents, movie, Jy::PureString(kLabelPaths[id]), id, true);
  cGUIListBox::sDescriptor list;
  // The rows slide themselves; the list neither scrolls nor keeps a cursor.
  list.animated = false;
  list.noCursor = true;
  list.wrap = false;
  list.highlightOnlyFocused = false;
  // Must be set before the list box takes the descriptor as its handler.
  mListRows->mTopCount = mShowTop;
  mListBox =
      new cGUIListBox(mComponents, list, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(mListRows.get()),
                      movie, Jy::PureString("Root.Panel.ListBox"), kList);
  // SuperScoreBoxText, Facebook and Area are optional in the movie. The other nodes are created
  // without a check.
  if (NodeExists(movie, "Root.Panel.SuperScoreBoxText"))
    new cSimpleLabelComponent(mComponents, movie, Jy::PureString("Root.Panel.SuperScoreBoxText"),
                              kSuperScoreBoxText, true);
  new cSimpleLabelComponent(mComponents, movie, Jy::PureString("Root.Panel.DisabledWizardScore"),
                            kDisabledWizardScore, true);
  new cSimpleLabelComponent(mComponents, movie, Jy::PureString("Root.Panel.DisabledLB"), kDisabledLB, true);
  auto* restart = new cButtonSetButton(mComponents, movie, Jy::PureString("Root.Restart"), kRestart, 0.05f);
  auto* leaderboards =
      new cButtonSetButton(mComponents, movie, Jy::PureString("Root.Leaderboards"), kLeaderboards, 0.1f);
  new cButtonSetButton(mComponents, movie, Jy::PureString("Root.Home"), kHome, 0.15f);
  // Stays null when the movie has no Facebook node, and is passed to the button row as null in
  // that case.
  cButtonSetButton* facebook = nullptr;
  if (NodeExists(movie, "Root.Facebook"))
    facebook = new cButtonSetButton(mComponents, movie, Jy::PureString("Root.Facebook"), kFacebook, 0.2f);
  // Every menu button but Home, in component order.
  if (NodeExists(movie, "Root.Area"))
    CreateButtonRow(mComponents, movie, Jy::PureString("Root.Area"), kArea,
                    GUI::cGUILayoutLinear::kAlignStart, 5, {restart, leaderboards, facebook});
  mScreen->AutoRegisterTouchableComponents(true);
  // Pointing the events at this component group lets the queued count-ups write into these labels.
  mEvents.SetGroup(mComponents);
}

void cSingleResultScreen::OnPostInitialize() {
  // Any table set before post-initialisation is dropped, so OnGameEnd must provide it again before
  // a fresh result.
  mTable = nullptr;
  cDelayedActivationScreen::OnPostInitialize();
  // Restart holds the first focus, before the chrome's Home and Back the
  // base gave it: confirm after the count-up plays again.
  auto* restart = mComponents != nullptr && mComponents->FindComponent(kRestart) >= 0
                      ? dynamic_cast<cButtonSetButton*>(mComponents->GetComponent(kRestart))
                      : nullptr;
  // Only applied when Restart exists as a button-set button and the screen has navigation.
  if (restart != nullptr && mNavigation != nullptr) mNavigation->mFirst = &restart->GetNavNode();
}

void cSingleResultScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  mIcon.Set(mScreen->GetMovie(), Jy::PureString("Root.Panel.Icon"));
  mAnim.Set(mScreen->GetMovie(), Jy::PureString("Root.Anim"));
}

// ---------------------------------------------------------------- reading the game

const cZaruvidScoreCounter* cSingleResultScreen::Counter() const {
  // With no finish process (for example after a restart) every counter read below falls back to 0.
  return mProcess ? &mProcess->GetScoreCounter() : nullptr;
}

std::int64_t cSingleResultScreen::GameScore() const {
  const cZaruvidScoreCounter* counter = Counter();
  return counter != nullptr ? counter->gameScore : 0;
}

std::int64_t cSingleResultScreen::PreviousBest() const {
  const cZaruvidScoreCounter* counter = Counter();
  return counter != nullptr ? counter->previousBest : 0;
}

std::int32_t cSingleResultScreen::NotCountedReason() const {
  if (!mProcess) return 0;
  const std::int32_t type = mProcess->GetGameType();
  // Maps the game type: 0 or below gives 0 (counted), 1 gives 1, and any higher type, such as 5,
  // gives 2.
  return type <= 0 ? 0 : (type == 1 ? 1 : 2);
}

std::int32_t cSingleResultScreen::Board() const {
  // -1 means no table; SetLBText reads -1 as no board and shows an online-state message.
  return mTable != nullptr ? mTable->leaderboardIdAllTime : -1;
}

void cSingleResultScreen::SetLabel(std::int32_t id, const Jy::PureUcs2& text) const {
  // Missing ids and components that are not labels are ignored silently.
  if (mComponents == nullptr || mComponents->FindComponent(id) < 0) return;
  if (auto* label = dynamic_cast<cSimpleLabelComponent*>(mComponents->GetComponent(id))) label->SetText(text);
}

void cSingleResultScreen::SetLabelKey(std::int32_t id, const char* key) const {
  // A null key clears the label.
  SetLabel(id, key != nullptr ? static_cast<const Jy::PureUcs2&>(TextOf(key)) : Empty());
}

void cSingleResultScreen::EmptyList() { mListRows->Clear(); }

// ---------------------------------------------------------------- activation

void cSingleResultScreen::StartActivation() {
  // Forgets any touch from before activation, so an earlier finger cannot skip the count-up.
  mGestureTouch = -1;
  cGUIJYPlaneNode* plane = mIcon.AsPlane();
  // The previous icon texture is released before the table's unlocked icon, if it has one, is
  // referenced.
  if (plane != nullptr) plane->SetDefaultTexture(false);
  mIconTexture.Destroy();
  if (mTable != nullptr && mTable->iconUnlocked) {
    mIconTexture.CreateRef(mTable->iconUnlocked.get());
    if (plane != nullptr) plane->SetTexture(&mIconTexture);
  }
  SetupRows();
  SetLabelKey(kSuperScoreBoxText, nullptr);
  // Only flags exactly equal to kFreshResult count as fresh; any other value, including 128
  // together with other bits, is a return from another screen.
  const bool fresh = GetActivationFlags() == kFreshResult;
  if (fresh) {
    mStory.kind = sPublishStory::kNone;
    EmptyList();
    // Zero lets OnUpdate run SetupEvents once the new game's finish process is done.
    mEventsSetUp = 0;
    mEvents.ResetEvents(false);
  } else {
    // On a return the played events are restored and the online-dependent texts are redrawn
    // instead of being queued again.
    mEvents.RestoreEvents();
    SetWizardsScoreText();
    SetLBText();
    SetLabelKey(kSuperScoreBoxText, nullptr);
  }
  // Runs after the story kind is settled, because that kind chooses the button layer.
  SetButtons();
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    // Clip 0 is the intro; OnActivate waits until it stops.
    anim->ActivateClip(0);
    anim->SetPlaying(true);
  }
  // Each fresh result on a non-TV device counts toward the rating prompt.
  if (fresh && !gApplet.IsTVDevice()) CheckRateUs();
}

bool cSingleResultScreen::OnActivate(float) {
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  // Activation completes once the intro stops, or at once when the movie has no animation node.
  return anim == nullptr || !anim->IsPlaying();
}

void cSingleResultScreen::SetupRows() {
  // Clears labels 2 to 16 so that only the count-ups fill them.
  for (std::int32_t id = kTableName; id <= kWizardScoreScore; ++id) SetLabelKey(id, nullptr);
  BufferedUcs2 score;
  // The largest int64 is passed as the abbreviation limit, so a score like 12345678 is written in
  // full.
  getScoreString(GameScore(), score, kNeverAbbreviated);
  Jy::Ucs2 text;
  text.format(TextOf("SR_SCORE"), static_cast<const Jy::PureUcs2&>(score));
  SetLabel(kScore, text);
  SetHighscoreText();
}

void cSingleResultScreen::SetHighscoreText() {
  if (mComponents == nullptr) return;
  auto* label = dynamic_cast<cSimpleLabelComponent*>(mComponents->GetComponent(kDisabledMsg));
  if (label == nullptr) return;
  const std::int32_t reason = NotCountedReason();
  const cZaruvidScoreCounter* counter = Counter();
  // A record only shows for a counted game. A not-counted reason takes priority, so a slow-motion
  // best shows the slow-key text.
  const bool record = reason == 0 && counter != nullptr && counter->newBest;
  Jy::PureUcs2 text = Empty();
  if (reason == 1)
    text = TextOf("GAMEOVER_SLOW_KEY");
  else if (reason == 2)
    text = TextOf("GAMEOVER_NOT_DEFAULT");
  else if (record)
    text = TextOf("GAMEOVER_ALLTIMERECORD");
  label->SetText(text);
  // A record is drawn in the selection colour; every other case gets the default colour.
  if (record)
    label->GetOwner().SetSelectionTextColor(true);
  else
    label->GetOwner().SetDefaultTextColor(true);
}

void cSingleResultScreen::CheckRateUs() {
  // The counter is persisted on every call. For example, a stored 29 becomes 30, which is in
  // kRateUsAt, so the prompt opens.
  std::uint64_t& counter = userProfile.aa.values.ratingCounter;
  const std::uint64_t next = counter + 1;
  counter = next;
  userProfile.write();
  // Once OnRateOK sets the counter to kRateUsDone, each later next is 101 or more and returns
  // here.
  if (next >= kRateUsDone) return;
  bool due = false;
  for (const std::int32_t at : kRateUsAt) due = due || next == static_cast<std::uint64_t>(at);
  if (!due) return;
  const std::int64_t score = GameScore();
  const std::int64_t best = PreviousBest();
  cRateUsPopupEvent(score, best).Trigger();
  // The box pointer is kept until one of the three callbacks clears it.
  mRateBox = new cGUIMsgBoxProcess(Jy::PureString("RATEUS"), 0, 1, 0, nullptr);
  mRateBox->AddFunction(
      "MBOK", 0,
      cGUIMsgBoxProcess::Callback::create<cSingleResultScreen, &cSingleResultScreen::OnRateOK>(*this), 0);
  // The second button is Later at 10, 30 and 50, and Never at 70. Never only reports an event, but
  // no count after 70 is in kRateUsAt anyway.
  if (next < 70)
    mRateBox->AddFunction(
        "LATER", 1,
        cGUIMsgBoxProcess::Callback::create<cSingleResultScreen, &cSingleResultScreen::OnRateLater>(*this),
        0);
  else
    mRateBox->AddFunction(
        "NEVER", 1,
        cGUIMsgBoxProcess::Callback::create<cSingleResultScreen, &cSingleResultScreen::OnRateNever>(*this),
        0);
}

void cSingleResultScreen::OnRateOK(cGUIMsgBoxProcess*) {
  mRateBox = nullptr;
  rate();
  const std::int64_t score = GameScore();
  const std::int64_t best = PreviousBest();
  cRateUsCompletedEvent(score, best).Trigger();
  // Setting the counter to kRateUsDone ends all future prompts.
  userProfile.aa.values.ratingCounter = kRateUsDone;
  userProfile.write();
}

void cSingleResultScreen::OnRateLater(cGUIMsgBoxProcess*) {
  mRateBox = nullptr;
  cRateUsLaterEvent(GameScore(), PreviousBest()).Trigger();
}

void cSingleResultScreen::OnRateNever(cGUIMsgBoxProcess*) {
  mRateBox = nullptr;
  cRateUsNeverEvent(GameScore(), PreviousBest()).Trigger();
}

// ---------------------------------------------------------------- per frame

void cSingleResultScreen::OnUpdate(float) {
  // mEventsSetUp makes this one-time per fresh result, and it waits until the finish process
  // reports Finished before reading the counter.
  if (mEventsSetUp == 0 && mProcess && mProcess->GetState() == PlatformLib::eProcessState::Finished) {
    ++mEventsSetUp;
    SetupEvents();
    // Runs again because SetupEvents may have chosen a story, which switches the button layer.
    SetButtons();
    mEvents.StartProcessing();
  }
  // Runs every frame, including while setup is still waiting.
  mEvents.ProcessEvents();
}

void cSingleResultScreen::SetupEvents() {
  const cZaruvidScoreCounter* counter = Counter();
  if (counter == nullptr) return;
  const bool counted = NotCountedReason() == 0;
  mStory.tableContextId = counter->contextId;
  // Any counted improvement is at least a personal-best story. SetFacebookStoryboard may then
  // replace it with a first-place story.
  if (counter->previousBest < counter->gameScore && counted) {
    mStory.kind = sPublishStory::kPersonalBest;
    mStory.value = counter->gameScore;
  }
  const Sfx end2 = gGUISFX.GetSlot(cGUISFX::SlotResult2);
  const Sfx end1 = gGUISFX.GetSlot(cGUISFX::SlotResult1);
  Jy::Ucs2 tableName;
  if (mTable != nullptr) tableName.set(mTable->name.data, mTable->name.length);
  const sTableNodeBase* node = userProfile.tableNode(counter->contextId);
  // The profile's stored best for this table is preferred, and the counter's previous best is used
  // when the profile has no node.
  const std::int64_t tableBest = node != nullptr ? node->bestScore : counter->previousBest;
  // The other tables' weighted bests add up with the table's to the sum:
  // the super score before it goes public in millions.
  const std::int64_t sum = counter->newSuperScoreNative;
  const Jy::PureUcs2 empty = Empty();
  // The events play in queue order: table best, plus the other tables, equals the sum (which has
  // no name label, so id -1), and equals the public super score. The totals use the Result1 sound
  // and true; the other steps use Result2.
  mEvents.AddScoreCountEvent(kTableName, kTableTopScore, tableName, 0, tableBest, end2, false);
  mEvents.AddScoreCountEvent(kOtherTables, kOtherTablesScore, TextOf("SR_OTHERTABLES"), '+',
                             counter->weightedSum, end2, false);
  mEvents.AddScoreCountEvent(-1, kSumScore, empty, '=', sum, end2, false);
  mEvents.AddScoreCountEvent(kSuperScore, kSuperScoreScore, TextOf("SR_YOURSUPERSCORE"), '=',
                             counter->newSuperScorePublic, end1, true);
  SetLabelKey(kSuperScoreBoxText, nullptr);
  // The second chain, which ends in the wizard score, only appears when the combined friends data
  // is valid.
  if (counter->combinedValid) {
    mEvents.AddScoreCountEvent(kSuperScore2, kSuperScore2Score, TextOf("SR_YOURSUPERSCORE"), 0,
                               counter->newSuperScorePublic, end2, false);
    mEvents.AddScoreCountEvent(kFriendsSuperScore, kFriendsSuperScoreScore, TextOf("SR_FRIENDSSUPERSCORE"),
                               '+', counter->friendsSuperScores, end2, false);
    mEvents.AddScoreCountEvent(kOwnedTables, kOwnedTablesScore, TextOf("SR_MULTIPLIER"), '*',
                               static_cast<std::int8_t>(counter->totalWeight), end2, false);
    mEvents.AddScoreCountEvent(kWizardScore, kWizardScoreScore, TextOf("YOURWIZARDSCORE"), '=',
                               counter->combinedFriendsScore, end1, true);
  }
  SetWizardsScoreText();
  SetupLB();
  SetFacebookStoryboard();
}

void cSingleResultScreen::SetWizardsScoreText() {
  const cZaruvidScoreCounter* counter = Counter();
  const char* key = nullptr;
  // With valid combined data no message is shown; otherwise the first failing condition (offline,
  // signed out, restricted) picks it. When all three pass, the label is cleared.
  if (counter != nullptr && counter->combinedValid)
    key = nullptr;
  else if (!IsInternet())
    key = "SR_OFFLINE_TEAMFORCE";
  else if (!IsUserOnline())
    key = "SR_SIGN_IN_TEAMFORCE";
  else if (IsRestricted())
    key = "SYS_ONLINE_PARENT";
  SetLabelKey(kDisabledWizardScore, key);
}

void cSingleResultScreen::SetupLB() {
  const cZaruvidScoreCounter* counter = Counter();
  if (counter == nullptr) return;
  mListRows->mTopCount = mShowTop;
  // Games that are not counted, and corrupt profiles, only show the table board, with no place
  // change.
  if (NotCountedReason() > 0 || userProfile.isCorrupt()) {
    mListRows->SetScoreboard(Board());
  } else {
    EmptyList();
    const bool found = mListRows->CheckLB(Board(), counter->previousBest, counter->gameScore);
    // The super-score board, with its public values, is tried when the table board has no row for
    // the player or the player's place did not change there.
    if (!found || !mListRows->IsPlaceChangePending())
      mListRows->CheckLB(kSuperScoreBoard, counter->oldSuperScorePublic, counter->newSuperScorePublic);
  }
  SetLBText();
  // Queued after the count-ups, so the row slides once they have played.
  if (mListRows->IsPlaceChangePending()) mEvents.AddPlaceChangeEvent(mListRows, mListBox);
}

void cSingleResultScreen::SetLBText() {
  const std::int32_t board = mListRows->GetScoreboard();
  // The super-score board gets the arcade title; any other board, including -1, gets the all-time
  // title with the table name.
  if (board == kSuperScoreBoard) {
    SetLabelKey(kListTitle, "LBMODEARCADE");
  } else {
    Jy::Ucs2 name;
    if (mTable != nullptr) name.set(mTable->name.data, mTable->name.length);
    Jy::Ucs2 title;
    title.format(TextOf("SR_ALLTIMETITLE"), static_cast<const Jy::PureUcs2&>(name));
    SetLabel(kListTitle, title);
  }
  const char* key = nullptr;
  // Board -1 explains why no board is shown. A real board that is still empty says the player is
  // not ranked yet.
  if (board == -1) {
    if (!IsInternet())
      key = "SR_OFFLINE_SCOREBOARD";
    else if (!IsUserOnline())
      key = "SR_SIGN_IN_SCOREBOARD";
    else if (IsRestricted())
      key = "SYS_ONLINE_PARENT";
  } else if (mListRows->GetCount() == 0) {
    key = "LBNOTRANKEDYET";
  }
  SetLabelKey(kDisabledLB, key);
}

void cSingleResultScreen::SetFacebookStoryboard() {
  const cZaruvidScoreCounter* counter = Counter();
  if (counter == nullptr || NotCountedReason() > 0) return;
  // The super-score board holds public values.
  if (CheckNewPosOnLB(kSuperScoreBoard, counter->newSuperScorePublic, counter->oldSuperScorePublic)) {
    mStory.kind = sPublishStory::kFirstOnSuperScore;
    mStory.value = counter->newSuperScorePublic;
  } else if (CheckNewPosOnLB(Board(), counter->gameScore, counter->previousBest)) {
    mStory.kind = sPublishStory::kFirstOnTable;
    mStory.value = counter->gameScore;
  }
}

bool cSingleResultScreen::CheckNewPosOnLB(std::int32_t board, std::int64_t newValue,
                                          std::int64_t oldValue) const {
  // True only when the new value takes first place among friends. It needs an improvement, a real
  // board, and board data with at least two entries.
  if (newValue <= oldValue || board < 0) return false;
  const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(board, -1);
  if (!node || !node->mData || node->mData->GetCount() < 2) return false;
  const FriendsLBInfoHolder::FriendLBData& data = *node->mData;
  const PlatformLib::OnlineID me =
      Player() != nullptr ? Player()->GetUserOnlineIDForScoreboard(board) : PlatformLib::OnlineID();
  std::int32_t at = -1;
  // The loop stops at once when the player has no valid id, which leaves at at -1. If the id
  // appears more than once, the last match is kept.
  for (std::int32_t i = 0; i < data.GetCount() && me.IsValid(); ++i)
    if (data.GetEntry(i).onlineId.id == me.id) at = i;
  // Not listed: first place when the top score is below the new value, for example 1000 < 1200.
  if (at < 0) return data.GetEntry(0).score < newValue;
  // Listed below the top: the entry must not already show the new value, and the new value must
  // beat the top.
  if (at > 0) return data.GetEntry(at).score != newValue && data.GetEntry(0).score < newValue;
  // Listed on top: the entry no longer holds the old value, and the old value was behind second.
  // For example, with [900, 800], old 700 and new 900: 900 != 700 and 800 > 700, so the result is
  // true.
  return data.GetEntry(0).score != oldValue && data.GetEntry(1).score > oldValue;
}

void cSingleResultScreen::SetButtons() {
  if (mComponents == nullptr) return;
  const bool hasFacebook = mComponents->FindComponent(kFacebook) >= 0;
  // Without a story the default layer shows and the Facebook button is hidden; with one,
  // mStoryButtons shows and Facebook is activated.
  if (mStory.kind == sPublishStory::kNone) {
    ActivateButtonLayer();
    if (hasFacebook) mComponents->DeactivateComponent(kFacebook, true);
  } else {
    ActivateButtonLayer(mStoryButtons);
    if (hasFacebook) mComponents->ActivateComponent(kFacebook);
  }
  // Leaderboards is turned off while offline or signed out; nothing in this code turns it back on.
  if (!(IsUserOnline() && IsInternet())) mComponents->DeactivateComponent(kLeaderboards, true);
}

// ---------------------------------------------------------------- leaving

void cSingleResultScreen::Deactivate(std::int32_t flags) {
  cDelayedActivationScreen::Deactivate(flags);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    // Clip 1 is the outro; OnDeactivate waits for it and for the components to finish processing.
    anim->ActivateClip(1);
    anim->SetPlaying(true);
  }
}

bool cSingleResultScreen::OnDeactivate(float) {
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  return (anim == nullptr || !anim->IsPlaying()) && (mComponents == nullptr || !mComponents->IsProcessing());
}

void cSingleResultScreen::Deactivated() {
  // A profile write is forced only when the deactivation flags are 0, and the table icon texture
  // is released each time.
  if (GetActivationFlags() == 0) userProfile.forceWrite(true);
  if (cGUIJYPlaneNode* plane = mIcon.AsPlane()) plane->SetDefaultTexture(false);
  mIconTexture.Destroy();
  cDelayedActivationScreen::Deactivated();
}

// ---------------------------------------------------------------- input

void cSingleResultScreen::PlaySound(std::int32_t slot) const { gGUISFX.PlaySFX(gGUISFX.GetSlot(slot)); }

void cSingleResultScreen::SkipAll() {
  PlaySound(cGUISFX::SlotResult1);
  // Plays the final count-up sound and jumps every queued event to its end.
  mEvents.SkipEvents();
}

void cSingleResultScreen::OpenLeaderboards(std::uint32_t deactivation) {
  // deactivation is 0 from a component press and 1 from the leaderboard button.
  if (mCollection != nullptr) mCollection->NavForward(Jy::PureString("LBScreen"), 0, deactivation);
}

void cSingleResultScreen::OpenStory() {
  cOnlinePlayer* player = cOnlinePlayer::Get();
  const auto callback =
      Jy::Delegate<void(bool)>::create<cSingleResultScreen, &cSingleResultScreen::SigninCB_Facebook>(*this);
  // When ForceSignInIfNeeded answers true the story opens at once; otherwise only the delegate, if
  // it is called, opens it.
  if (player != nullptr && player->ForceSignInIfNeeded(callback)) SigninCB_Facebook(true);
}

void cSingleResultScreen::OnComponentEvent(std::int32_t event, std::int32_t componentId) {
  // Only event 0 (a press) is handled.
  if (event != 0) return;
  switch (componentId) {
    case kRestart:
      OnRestartTable();
      break;
    case kLeaderboards: {
      cOnlinePlayer* player = cOnlinePlayer::Get();
      const auto callback =
          Jy::Delegate<void(bool)>::create<cSingleResultScreen, &cSingleResultScreen::SigninCB_Leaderboard>(
              *this);
      if (player != nullptr && player->ForceSignInIfNeeded(callback)) OpenLeaderboards(0);
      break;
    }
    case kFacebook:
      if (mStory.kind != sPublishStory::kNone) OpenStory();
      break;
    case kHome:
      ChangeToMainMenu();
      break;
    default:
      break;
  }
}

bool cSingleResultScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only events of kind 0 are handled. Confirm always returns true; it skips while the count-up
  // runs, else goes to navigation, and restarts the table if navigation does not take it.
  if (event.kind != 0) return false;
  switch (event.button) {
    case GUI::eButton::confirm:
      if (IsSkipping()) {
        SkipAll();
      } else if (mNavigation == nullptr || !mNavigation->OnButtonEvent(event)) {
        PlaySound(cGUISFX::SlotPress);
        OnRestartTable();
      }
      return true;
    case 1:
    // Buttons 1 and 12 both lead home.
    case 12:
      PlaySound(cGUISFX::SlotPress);
      ChangeToMainMenu();
      return true;
    case 2: {
      cOnlinePlayer* player = cOnlinePlayer::Get();
      const auto callback =
          Jy::Delegate<void(bool)>::create<cSingleResultScreen, &cSingleResultScreen::SigninCB_Leaderboard>(
              *this);
      if (player != nullptr && player->ForceSignInIfNeeded(callback)) {
        OpenLeaderboards(1);
        PlaySound(cGUISFX::SlotPress);
      }
      return true;
    }
    case 3:
      // Without a story, button 3 is left unhandled so that others can take it.
      if (mStory.kind == sPublishStory::kNone) return false;
      PlaySound(cGUISFX::SlotPress);
      OpenStory();
      return true;
    default:
      return false;
  }
}

void cSingleResultScreen::OnGestureEvent(GUI::sGestureData& gesture) {
  if (gesture.type == GUI::sGestureData::kDown) {
    // Records the finger that went down; only that finger's tap or drag end can skip.
    mGestureTouch = gesture.touchId;
    return;
  }
  // A tap or a finished drag of the finger that began it, not taken by a
  // component, skips the count-up.
  const bool ends = gesture.type == GUI::sGestureData::kTap || gesture.type == GUI::sGestureData::kDragEnd;
  if (ends && !gesture.IsTaken() && IsSkipping() && gesture.touchId == mGestureTouch) SkipAll();
}

void cSingleResultScreen::SigninCB_Leaderboard(bool ok) {
  if (ok) OpenLeaderboards(0);
}

void cSingleResultScreen::SigninCB_Facebook(bool ok) {
  if (!ok || mCollection == nullptr) return;
  GUI::cGUIScreen* screen = mCollection->GetScreenByName(Jy::PureString("PublishToFBScreen"));
  // The story screen is found through the collection by name; when it is missing, a warning is
  // logged and nothing happens.
  auto* publish = screen != nullptr ? dynamic_cast<cPublishToFBScreen*>(screen->GetHandler()) : nullptr;
  if (publish == nullptr) {
    JY_LOG(log_gui, Jy::logWarning, "no PublishToFBScreen to tell the story with");
    return;
  }
  // The finish callback resets the story kind, which makes later SetButtons calls hide Facebook.
  publish->SetStory(
      mStory, cPublishToFBScreen::FinishCallback::create<cSingleResultScreen,
                                                         &cSingleResultScreen::OnFBPublishFinished>(*this));
  mCollection->NavForward(Jy::PureString("PublishToFBScreen"), 0, 0);
}

void cSingleResultScreen::OnRestartTable() {
  cZaruvidRestartTableEvent().Trigger();
  // Dropping the process makes Counter null, so the score reads give 0 until the next OnGameEnd.
  // The table restarts only when OnResumeGame agrees.
  mProcess = PlatformLib::PPtr<cZaruvidFinishSingleGameProcess>();
  if (OnResumeGame()) RestartTable(true);
}
