/*
 * Implements the leaderboard categories that fill a list box's rows: a shared base that binds row
 * components from the screen's movie, an online board read through a scoreboard viewer, and a
 * football table read through a fetch process. Rows are bound by Initialize or OnMovieChanged,
 * sized by GetDataSize, filled by SetupRow, and PostUpdate shows the empty text when there is no
 * data. Both subclasses announce new content by bumping dataVersion or resetVersion, and only
 * touch their source while enabled. Enable reapplies what was stored while disabled, and Disable
 * only stops forwarding. Focus is kept as a row slot in mFocusedRow and clamped to the bound rows.
 */
#include "menu/lb/LeaderboardData.h"

#include "content/GameConfig.h"
#include "content/TableInfoHolder.h"
#include "gui/GUILog.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "menu/lb/LBScreen.h"
#include "menu/lb/MovieRows.h"
#include "online/OnlinePlayer.h"
#include "shell/StringTable.h"

namespace {

// Cancels only a process that is still running. A null, finished or stopped process is left alone,
// so destructors and ReleaseProcess can call this unconditionally.
void CancelIfRunning(PlatformLib::Process* process) {
  if (process != nullptr && process->GetState() != PlatformLib::eProcessState::Finished &&
      process->GetState() != PlatformLib::eProcessState::Stopped)
    process->Cancel();
}

}  // namespace

// ---------------------------------------------------------------- base

void cBasicLeaderboardData::SetDataRow(const Jy::String& name) {
  mDataRowName = name;
  // The row class is looked up by name in the RTI registry and is null when unknown. That becomes
  // a fatal error only when OnMovieChanged must actually make a row.
  mRowClass = cClassRTIRegistry::GetInstance()->GetClass(name);
}

std::int32_t cBasicLeaderboardData::Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                                               cGUIJYMovieNodeOwner* owner) {
  const std::int32_t count = OnMovieChanged(rows, touch, owner);
  // Focus is cleared after binding because OnMovieChanged keeps the old focus, only clamped.
  mFocusedRow = -1;
  return count;
}

std::int32_t cBasicLeaderboardData::OnMovieChanged(GUI::cGUIComponentGroup* rows,
                                                   GUI::cGUITouchHandler* touch,
                                                   cGUIJYMovieNodeOwner* owner) {
  const Jy::SharedPointer<cGUIJYMovie> movie =
      owner != nullptr ? owner->GetMovie() : Jy::SharedPointer<cGUIJYMovie>();
  // The clip area is found by path from the movie root, not under the owner's node. Without a
  // movie it is invalidated, so UpdateClipArea skips it.
  if (movie.get() != nullptr)
    mClipArea.Set(movie, Jy::PureString("Root.Leaderboards.ClipArea"));
  else
    mClipArea.Invalidate();
  // The rows made earlier are reused, in group order.
  const std::int32_t found = BindMovieRows(
      mRows, rows, touch, owner,
      [](std::int32_t n, Jy::EmbeddedString<16>& name) {
        // Names are capped at 100 rows and padded to two digits: n = 7 gives "Row07" and n = 42
        // gives "Row42".
        if (n >= 100) return false;
        name.format(Jy::PureString("Row%n%n"), n < 10 ? Jy::PureString("0") : Jy::PureString(""), n);
        return true;
      },
      [this, rows](std::int32_t) {
        // Making a row needs both the class registered by SetDataRow and a group to own it.
        // Without either, the configured name is reported in a fatal error.
        if (mRowClass == nullptr || rows == nullptr) {
          static std::string reason;
          reason = "leaderboard rows of unknown class \"" +
                   std::string(mDataRowName.data, mDataRowName.length) + "\"";
          JY_FATAL(reason.c_str());
        }
        // The class must derive from cBasicLeaderboardDataRow because the object is cast to it
        // below without a further check.
        if (!mRowClass->IsInstanceOf(&cBasicLeaderboardDataRow::s_ClassRTI))
          JY_FATAL("a leaderboard's row class is no leaderboard row");
        auto* row = static_cast<cBasicLeaderboardDataRow*>(mRowClass->CreateObject().mObject);
        if (row == nullptr) JY_FATAL("a leaderboard's row class cannot be made");
        // The group owns the row before anything can stop.
        rows->AddComponent(row);
        return row;
      });
  // Keeps the focused slot inside the bound rows: with 8 rows found, a focus of 10 becomes 7; with
  // none found, it becomes -1.
  if (mFocusedRow > found - 1) mFocusedRow = found - 1;
  // The empty-text node is searched under the owner's node and needs a valid owner; otherwise
  // PostUpdate does nothing.
  if (owner != nullptr && owner->IsValid())
    mEmptyText.Set(movie, owner->FindNodeByName(Jy::PureString("EmptyText")));
  else
    mEmptyText.Invalidate();
  return found;
}

void cBasicLeaderboardData::PostUpdate() {
  if (!mEmptyText.IsValid()) return;
  // This runs after each update, so the empty text follows the data size: it is hidden as soon as
  // GetDataSize is nonzero, and shown with the category's text at 0.
  if (GetDataSize() != 0) {
    mEmptyText.Hide();
    return;
  }
  mEmptyText.Show();
  mEmptyText.SetScaleText(GetEmptyText(), 0.0f, cBasicLeaderboardDataDefaultRow::kMinTextSize);
}

void cBasicLeaderboardData::SetFocused(GUI::cGUIComponentGroup*, std::int32_t slot, std::int32_t dataIndex) {
  // The old slot is unfocused first. Row returns null for -1 or an unbound slot, so there is
  // nothing to undo then.
  if (cBasicLeaderboardDataRow* previous = Row(mFocusedRow)) previous->SetFocused(false);
  mFocusedRow = slot;
  // The slot is remembered even when dataIndex is outside the data, but only a row with data is
  // highlighted.
  if (slot >= 0 && dataIndex >= 0 && dataIndex < GetDataSize())
    if (cBasicLeaderboardDataRow* row = Row(slot)) row->SetFocused(true);
}

void cBasicLeaderboardData::UpdateClipArea() {
  for (cBasicLeaderboardDataRow* row : mRows) row->UpdateClipArea(mClipArea);
  // The empty text is clipped as well, but only when both it and the clip area are bound.
  if (mEmptyText.IsValid() && mClipArea.IsValid()) mEmptyText.SetWorldBorder(mClipArea, 0);
}

void cBasicLeaderboardData::SetFBOverlay(const cGUIJYMovieNodeOwner& overlay,
                                         GUI::cGUIComponent* connectButton) {
  if (overlay.IsValid()) overlay.Hide();
  if (connectButton != nullptr) connectButton->Deactivate();
}

void cBasicLeaderboardData::SelectRow(std::int32_t index) {
  // Does nothing until SetListBox has attached a list.
  if (mListBox != nullptr) mListBox->SetSelection(index);
}

// ---------------------------------------------------------------- online boards

cOnlineHighscoreData::cOnlineHighscoreData()
    : cOnlineHighscoreData(cZaruvidScoreboardViewerBase::Create(kPageRows)) {}

cOnlineHighscoreData::cOnlineHighscoreData(const PlatformLib::PPtr<cZaruvidScoreboardViewerBase>& viewer)
    : mViewer(viewer) {}

cOnlineHighscoreData::~cOnlineHighscoreData() {
  // The viewer never ends by itself.
  CancelIfRunning(mViewer.Get());
}

void cOnlineHighscoreData::OnPostSerialize() {
  // No source keeps weekly boards: a category of them could never show.
  if (mType == kWeekly) JY_FATAL("leaderboard category of Type 1 (weekly boards) is not offered");
}

// True pins the category to the superscore board as kFixed, so OnTableChanged keeps mLBID from
// then on. False only clears the flag and leaves the board and type as they were.
void cOnlineHighscoreData::SetSuperscore(bool value) {
  mSuperscore = value;
  if (!value) return;
  mLBID = kSuperscoreBoard;
  mType = kFixed;
}

// Works like SetSuperscore, but with the wizard-score board.
void cOnlineHighscoreData::SetWizardscore(bool value) {
  mWizardscore = value;
  if (!value) return;
  mLBID = kWizardscoreBoard;
  mType = kFixed;
}

// The board starts as mLBID, so kFixed always ends on mLBID and contextId -1 keeps it. Context 0
// or more picks a table by index: for example, kMultiplayer with table 3 uses that table's
// leaderboardIdMulti. An index out of range or a missing table returns without any change.
void cOnlineHighscoreData::OnTableChanged(std::int32_t contextId, std::int32_t tableIndex) {
  std::int32_t board = mLBID;
  if (contextId >= 0) {
    if (tableIndex < 0 || tableIndex >= gTableInfoHolder.GetTableCount()) return;
    const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.GetTableInfo(tableIndex);
    if (table.get() == nullptr) return;
    switch (mType) {
      case kAllTime:
      case kAllTimeToo:
        board = table->leaderboardIdAllTime;
        break;
      case kWeekly:
        board = table->GetWeeklyLeaderboardID();
        break;
      case kMultiplayer:
        board = table->leaderboardIdMulti;
        break;
      case kFixed:
        break;
      default:
        JY_FATAL("leaderboard category without a valid Type");
    }
  } else if (contextId <= -2) {
    // Only all-time categories can map to an extra table's board. kFixed keeps mLBID, and any
    // other type is fatal.
    if (mType == kAllTime) {
      const cLBScreenExtraTableListEntry* extra =
          mOwnerScreen != nullptr ? mOwnerScreen->FindExtraTable(contextId) : nullptr;
      if (extra == nullptr) {
        // The board stays as it was.
        JY_LOG(log_gui, Jy::logWarning, "leaderboard: no extra table of id %n; the board stays", contextId);
        return;
      }
      board = extra->mAllTimeLBID;
    } else if (mType != kFixed) {
      JY_FATAL("leaderboard category of this Type cannot show an extra table");
    }
  }
  // Always goes through SetScoreboardID, so the board is stored even while disabled.
  SetScoreboardID(board);
}

void cOnlineHighscoreData::Restart() {
  // Re-arms the jump to the player's row for the next loaded data and bumps resetVersion. The
  // selection then goes back to the top.
  mJumpToPlayer = true;
  ++resetVersion;
  SelectRow(0);
}

void cOnlineHighscoreData::SetScoreboardID(std::int32_t board) {
  // The board is stored while disabled so Enable can apply it later; the viewer and the jump are
  // touched only while enabled.
  mScoreboardId = board;
  if (!mEnabled) return;
  mViewer->SetScoreboardID(board);
  Restart();
}

void cOnlineHighscoreData::SetFilter(std::int32_t filter) {
  mFilter = filter;
  if (!mEnabled) return;
  mViewer->SetFilter(filter);
  Restart();
}

void cOnlineHighscoreData::SetMyCountry(bool myCountry) {
  // Unlike board and filter, the country flag reaches the viewer even while disabled, and it does
  // not re-arm the jump to the player.
  mMyCountry = myCountry;
  ++resetVersion;
  mViewer->SetMyCountry(myCountry);
}

void cOnlineHighscoreData::Enable() {
  if (mEnabled) return;
  mEnabled = true;
  // There is nothing to apply until both a board and a filter have been set.
  if (mScoreboardId == -1 || mFilter == -1) return;
  // The viewer's rows are reused when it already shows this board.
  if (mViewer->GetScoreboardID() == mScoreboardId && mViewer->GetFilter() == mFilter) return;
  mViewer->SetScoreboardID(mScoreboardId);
  mViewer->SetFilter(mFilter);
  mViewer->SetMyCountry(mMyCountry);
  Restart();
}

void cOnlineHighscoreData::Activate(std::int32_t mode) {
  // Mode 255 keeps the viewer's data and position. Any other mode re-arms the jump, returns to the
  // top and resets the viewer.
  if (mode == 255) return;
  mJumpToPlayer = true;
  SelectRow(0);
  mViewer->Reset();
}

void cOnlineHighscoreData::Update() {
  // Runs once per new viewer version. The version is recorded before the loading check, so a
  // version seen while loading is not looked at again.
  if (mListBox == nullptr || mViewer->GetVersion() == dataVersion) return;
  dataVersion = mViewer->GetVersion();
  if (mViewer->IsLoading() || !mJumpToPlayer) return;
  const std::int32_t position = mViewer->GetUserRank();
  const auto jumpTo = [this](std::int32_t at) {
    mListBox->SetSelection(at - 1);
    mListBox->Refresh();
  };
  // With the friends filter, one finished load ends the jump whether or not the player is listed.
  // Around the player, rank 0 ends it, and a rank beyond the loaded entries keeps it pending. For
  // example, rank 5 of 20 entries selects index 4. Other filters never jump, and the flag stays
  // set.
  if (mFilter == kFriends) {
    mJumpToPlayer = false;
    if (position >= 1 && position <= GetDataSize()) jumpTo(position);
  } else if (mFilter == kAroundPlayer) {
    if (position == 0) {
      mJumpToPlayer = false;
    } else if (position <= GetDataSize()) {
      jumpTo(position);
      mJumpToPlayer = false;
    }
  }
}

std::int32_t cOnlineHighscoreData::GetDataSize() const {
  const std::int32_t entries = mViewer->GetScoreboardSize();
  // While loading, the list gets at least its visible rows so it can show loading rows: 10 visible
  // rows and 3 entries give 10.
  if (mViewer->IsLoading() && mListBox != nullptr)
    return mListBox->GetVisibleRows() > entries ? mListBox->GetVisibleRows() : entries;
  return entries;
}

void cOnlineHighscoreData::SetupRow(GUI::cGUIComponentGroup*, std::int32_t slot, std::int32_t dataIndex,
                                    bool focused) {
  cBasicLeaderboardDataRow* row = Row(slot);
  if (row == nullptr) return;
  if (dataIndex < 0 || dataIndex >= GetDataSize()) {
    row->SetEmpty();
  } else {
    // Viewer entries are numbered from 1, so data index 0 reads entry 1.
    row->SetData(mViewer->GetEntry(dataIndex + 1), dataIndex, mScoreboardId, focused, mViewer->IsLoading());
  }
  if (focused) mFocusedRow = slot;
}

bool cOnlineHighscoreData::OnButtonEvent(GUI::sButtonEventData& event) {
  // The button is consumed only when it is pressed while a row is focused.
  return event.button == kConsumedButton && event.kind == GUI::sButtonEventData::kPressed && mFocusedRow >= 0;
}

Jy::PureUcs2 cOnlineHighscoreData::GetName() const { return LBLocalized(mNameKey); }

Jy::PureUcs2 cOnlineHighscoreData::GetEmptyText() const {
  // The country filter and any other filter reach the fatal error below.
  if (mFilter == kOverall || mFilter == kAroundPlayer) return LBLocalized(Jy::PureString("LBNOTRANKEDYET"));
  if (mFilter == kFriends) return LBLocalized(Jy::PureString("SBNOFRIENDS"));
  JY_FATAL("leaderboard filter without an empty text");
}

// ---------------------------------------------------------------- football tables

cSuperLeagueData::~cSuperLeagueData() { ReleaseProcess(); }

void cSuperLeagueData::ReleaseProcess() {
  // Cancels a running fetch and then drops it, so GetDataSize and SetupRow see no results until
  // CreateProcess runs.
  CancelIfRunning(mProcess.Get());
  mProcess = nullptr;
}

void cSuperLeagueData::CreateName() {
  const auto season = [](const char* key) {
    Jy::Ucs2 text;
    text.format(LBLocalized(Jy::PureString(key)),
                LBLocalized(Jy::PureString("LEADERBOARDS_FILTER_CURRENT_SEASON")));
    return text;
  };
  // Team and honor choose one of four captions. The two current-season captions format their key's
  // text with the localized current-season word.
  if (mTeam && mHonor)
    mCaption = Jy::Ucs2(LBLocalized(Jy::PureString("LEADERBOARDS_FILTER_PREVIOUS_TEAM_CHAMPS")));
  else if (mTeam)
    mCaption = season("LEADERBOARDS_FILTER_SUPER_LEAGUE");
  else if (mHonor)
    mCaption = Jy::Ucs2(LBLocalized(Jy::PureString("LEADERBOARDS_FILTER_PREVIOUS_EUR_CHAMPS")));
  else
    mCaption = season("LEADERBOARDS_FILTER_EUR_SUPER_LEAGUE");
}

void cSuperLeagueData::CreateProcess() {
  // Any earlier fetch is released before the one matching the team and honor flags is created.
  ReleaseProcess();
  if (mTeam && mHonor)
    mProcess = new cGetFootballTeamSeasonsProcess();
  else if (mTeam)
    mProcess = new cGetFootballTeamScoresProcess();
  else if (mHonor)
    mProcess = new cGetFootballCountrySeasonsProcess();
  else
    mProcess = new cGetFootballCountryScoresProcess();
}

void cSuperLeagueData::Activate(std::int32_t) {
  // Every activation drops the old results. Only an enabled category refetches, so a disabled one
  // fetches on its next Enable.
  ReleaseProcess();
  if (!mEnabled) return;
  mLoading = true;
  ++dataVersion;
  CreateProcess();
}

void cSuperLeagueData::Enable() {
  if (mEnabled) return;
  mEnabled = true;
  // A fetch that exists without an error is kept, with its results or still running. A missing or
  // failed fetch is started again.
  if (!mProcess.IsNull() && !mProcess->HasError()) return;
  mLoading = true;
  ++dataVersion;
  CreateProcess();
}

void cSuperLeagueData::Update() {
  if (mListBox == nullptr || !mLoading) return;
  // Loading ends when the process finishes or is gone. dataVersion is bumped again so the list
  // rebuilds from the results.
  if (mProcess.IsNull() || mProcess->GetState() == PlatformLib::eProcessState::Finished) {
    ++dataVersion;
    mLoading = false;
  }
}

std::int32_t cSuperLeagueData::GetDataSize() const {
  // Results count only once loading has ended. Otherwise the visible rows fill the list with
  // loading or empty rows, and the size is 0 before a list is attached.
  if (!mLoading && !mProcess.IsNull()) return mProcess->GetResults().count;
  return mListBox != nullptr ? mListBox->GetVisibleRows() : 0;
}

void cSuperLeagueData::SetupRow(GUI::cGUIComponentGroup*, std::int32_t slot, std::int32_t dataIndex,
                                bool focused) {
  auto* row = dynamic_cast<cBasicLeaderboardDataDefaultRow*>(Row(slot));
  if (row == nullptr) return;
  const std::int32_t size = GetDataSize();
  if (dataIndex < 0 || dataIndex >= size) {
    row->SetEmpty();
  } else {
    // Champions: the newest first, still ranked from 1 down the list.
    const std::int32_t index = mHonor ? size - 1 - dataIndex : dataIndex;
    const std::int32_t rank = dataIndex + 1;
    const std::int32_t results = mProcess.IsNull() ? 0 : mProcess->GetResults().count;
    if (mLoading) {
      row->SetLoadingRow(rank);
    } else if (index < 0 || index >= results) {
      row->SetEmpty();
    } else {
      const sFootballMetaLBEntry& result = mProcess->GetResults()[index];
      const cFootballMetaGame& football = gGameConfig.footballMetaGame;
      const Jy::String name =
          mTeam ? football.GetTeamName(result.team) : football.GetCountryName(result.country);
      Jy::EmbeddedUcs2<cFootballMetaGame::kMaxTextBytes> wide;
      wide.setAsUtf8(name.data, name.length);
      Jy::Texture* flag =
          mTeam ? football.GetTeamCountryFlag(result.team) : football.GetCountryFlag(result.country);
      row->SetRowData(rank, flag, wide.view(), result.score);
    }
    if (focused) mFocusedRow = slot;
  }
  // Focus is applied to every row, including out-of-range ones; the default row ignores it while
  // empty.
  row->SetFocused(focused);
}

Jy::PureUcs2 cSuperLeagueData::GetEmptyText() const { return LBLocalized(Jy::PureString("LBEMPTY")); }
