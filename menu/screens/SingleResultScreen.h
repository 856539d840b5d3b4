#pragma once

#include <cstdint>

#include "content/SingleResultScreen.h"
#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "menu/layers/ButtonLayer.h"
#include "menu/result/PublishStory.h"
#include "menu/result/ResultEventHandler.h"
#include "menu/screens/DelayedActivationScreen.h"

class cGUIListBox;
class cGUIMsgBoxProcess;
class SingleResultLBDesc;
class TableInfo;

// Links the result screens' registrations (see EnsureScreenLayerLinked).
void EnsureResultScreenClassesLinked();

// The end of a single game: this game's score and whether it is a record;
// once the game's finish process is done, the table's best, the other
// tables', the sum and the super score count up one after another, then
// (with friends' data) the combined wizard score, and the friends list
// slides the player's row to its new place. Restart, Leaderboards, Home and,
// with something to tell, the score story. At fixed play counts it asks for
// a rating.
//
//   ResultScreen = { Handler = { Class = cSingleResultScreen  ShowTop = 2 }  Movie = "result_screen.cfg" }
class cSingleResultScreen : public cDelayedActivationScreen, public cSingleResultScreenInterface {
  RTI_DECLARE_CLASS(cSingleResultScreen)

 public:
  // Component ids.
  enum : std::int32_t {
    kScore = 0,
    kDisabledMsg = 1,
    kTableName = 2,
    kTableTopScore = 3,
    kSumScore = 4,
    kOtherTables = 5,
    kOtherTablesScore = 6,
    kSuperScore = 7,
    kSuperScoreScore = 8,
    kSuperScore2 = 9,
    kSuperScore2Score = 10,
    kFriendsSuperScore = 11,
    kFriendsSuperScoreScore = 12,
    kOwnedTables = 13,
    kOwnedTablesScore = 14,
    kWizardScore = 15,
    kWizardScoreScore = 16,
    kListTitle = 17,
    kList = 18,
    kSuperScoreBoxText = 19,
    kDisabledWizardScore = 20,
    kDisabledLB = 21,
    kRestart = 22,
    kLeaderboards = 23,
    kFacebook = 24,
    kHome = 25,
    kArea = 28,
  };
  // A fresh result; any other activation comes back from another screen.
  static constexpr std::int32_t kFreshResult = 128;
  static constexpr std::int32_t kSuperScoreBoard = 978836;
  // The rating prompt shows at these counts of fresh results, never again
  // once the counter passed kRateUsDone - 1.
  static constexpr std::int32_t kRateUsAt[] = {10, 30, 50, 70};
  static constexpr std::uint64_t kRateUsDone = 100;

  cSingleResultScreen();
  ~cSingleResultScreen() override;

  // The game's finish process and its table; before an activation with 128.
  void OnGameEnd(const PlatformLib::PPtr<cZaruvidFinishSingleGameProcess>& process, const TableInfo* table);
  void OnSingleGameEnd(PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> process,
                       const TableInfo& table) override {
    OnGameEnd(process, &table);
  }

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void OnUpdate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void Deactivated() override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnGestureEvent(GUI::sGestureData& gesture) override;
  void SetupNodes() override;

  void SigninCB_Leaderboard(bool ok);
  void SigninCB_Facebook(bool ok);
  void OnFBPublishFinished() { mStory.kind = sPublishStory::kNone; }
  void OnRestartTable();
  void OnRateOK(cGUIMsgBoxProcess* box);
  void OnRateLater(cGUIMsgBoxProcess* box);
  void OnRateNever(cGUIMsgBoxProcess* box);

  // ---- state, for the screens around it
  const sPublishStory& GetStory() const { return mStory; }
  cResultEventHandler& GetEvents() { return mEvents; }
  const Jy::SharedPointer<SingleResultLBDesc>& GetList() const { return mListRows; }
  cGUIListBox* GetListBox() const { return mListBox; }
  std::int32_t GetEventsSetUp() const { return mEventsSetUp; }
  const PlatformLib::PPtr<cZaruvidFinishSingleGameProcess>& GetProcess() const { return mProcess; }
  // The rating box this screen opened last (null: none).
  cGUIMsgBoxProcess* GetRateBox() const { return mRateBox; }

  std::int32_t mShowTop = 2;

 private:
  const cZaruvidScoreCounter* Counter() const;
  std::int64_t GameScore() const;
  std::int64_t PreviousBest() const;
  // Not counted: 0 counted, 1 slow motion, 2 settings not default.
  std::int32_t NotCountedReason() const;
  std::int32_t Board() const;
  void SetLabel(std::int32_t id, const Jy::PureUcs2& text) const;
  void SetLabelKey(std::int32_t id, const char* key) const;
  void EmptyList();
  void SetupRows();
  void SetHighscoreText();
  void SetupEvents();
  void SetWizardsScoreText();
  void SetupLB();
  void SetLBText();
  void SetFacebookStoryboard();
  bool CheckNewPosOnLB(std::int32_t board, std::int64_t newValue, std::int64_t oldValue) const;
  void SetButtons();
  void CheckRateUs();
  void PlaySound(std::int32_t slot) const;
  bool IsSkipping() const { return mEvents.IsRunning(); }
  void SkipAll();
  void OpenLeaderboards(std::uint32_t deactivation);
  void OpenStory();

  sPublishStory mStory;
  std::int32_t mEventsSetUp = 0;
  Jy::SharedPointer<SingleResultLBDesc> mListRows;
  cGUIListBox* mListBox = nullptr;
  cGUIJYMovieNodeOwner mIcon;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYTexture mIconTexture;
  std::int32_t mGestureTouch = -1;
  // Shown while a story can be told: the row holds no buttons then.
  cButtonLayer::cButtonSet mStoryButtons;
  cResultEventHandler mEvents;
  PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> mProcess;
  const TableInfo* mTable = nullptr;
  cGUIMsgBoxProcess* mRateBox = nullptr;
};
