/*
 * Fills the movie-backed leaderboard rows. The base row shows and hides its node with activation.
 * The default row binds named child nodes of a row movie and lays out rank, name, score, flags and
 * meta texts. The online row turns a scoreboard entry into one of those layouts. Every setter
 * checks node validity, so optional nodes may be missing; each layout records mState, which
 * SetFocused reads to skip empty rows.
 */
#include "menu/lb/LeaderboardRows.h"

#include <string>

#include "content/GameConfig.h"
#include "content/LocalScores.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/base/Fatal.h"
#include "menu/lb/LBTeamRecord.h"
#include "online/OnlinePlayer.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"

namespace {

// This empty text clears a node while keeping its scaling.
const Jy::PureUcs2 kNoText;

void SetText(const cGUIJYMovieNodeOwner& node, const Jy::PureUcs2& text) {
  // Texts shrink to fit their node, but never below kMinTextSize.
  if (node.IsValid()) node.SetScaleText(text, 0.0f, cBasicLeaderboardDataDefaultRow::kMinTextSize);
}

void Hide(const cGUIJYMovieNodeOwner& node) {
  if (node.IsValid()) node.Hide();
}

void Show(const cGUIJYMovieNodeOwner& node) {
  if (node.IsValid()) node.Show();
}

// The width of a text in a text node's font and size; 0 without either.
float TextWidth(const cGUIJYMovieNodeOwner& node, const Jy::PureUcs2& text) {
  cRenderableTextObject* object = node.IsValid() ? node.AsText() : nullptr;
  // Returns 0 for an invalid or non-text node, a missing font, or an empty text.
  if (object == nullptr || object->GetFont() == nullptr || text.length <= 0) return 0.0f;
  GUI::cGUITextCreator creator;
  return creator
      .GetTextInfo(text, *object->GetFont(), static_cast<std::int32_t>(object->GetFontSize()), 1.0e6f, 1.0e6f,
                   0, 0, 1.0f, false, 1.0f, false)
      .width;
}

// Converts UTF-8 to UCS-2 through a fixed buffer sized by kMaxTextBytes.
Jy::Ucs2 Widen(const Jy::String& text) {
  Jy::EmbeddedUcs2<cFootballMetaGame::kMaxTextBytes> wide;
  wide.setAsUtf8(text.data, text.length);
  return Jy::Ucs2(wide.view());
}

}  // namespace

Jy::PureUcs2 LBLocalized(const Jy::PureString& key) {
  // Returns an empty text when there is no string table or the key is empty. The result views the
  // table's stored text and does not copy it.
  if (StringTable::sInstance == nullptr || key.length <= 0) return Jy::PureUcs2();
  const Jy::Ucs2& text = StringTable::sInstance->getData(key);
  return Jy::PureUcs2(text.data, text.length);
}

// ---------------------------------------------------------------- base row

void cBasicLeaderboardDataRow::Activate() {
  // Activation sets the flag and shows the row's node.
  SetFlags(kFlagActive);
  if (mOwner.IsValid()) mOwner.Show();
}

void cBasicLeaderboardDataRow::Deactivated() {
  ClearFlags(kFlagActive);
  // The node is hidden only when it is currently visible.
  if (mOwner.IsValid() && mOwner.IsVisible()) mOwner.Hide();
}

// ---------------------------------------------------------------- default row

void cBasicLeaderboardDataDefaultRow::SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie,
                                              cGUIJYMovieNode* node) {
  // A null node drops every child binding before the base forgets the node. Either way the row
  // becomes unfilled until SetupNodes binds again.
  if (node == nullptr) ReleaseNodes();
  cBasicLeaderboardDataRow::SetNode(movie, node);
  mState = kUnfilled;
}

void cBasicLeaderboardDataDefaultRow::ReleaseNodes() {
  for (cGUIJYMovieNodeOwner* node : {&mBackgroundOn, &mBackgroundOff, &mRank, &mName, &mScore, &mAvatar,
                                     &mMetaTextF, &mMetaFlagF, &mMetaTextB, &mMetaFlagB})
    node->Invalidate();
}

void cBasicLeaderboardDataDefaultRow::SetupNodes() {
  ReleaseNodes();
  if (!mOwner.IsValid()) return;
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  struct Binding {
    cGUIJYMovieNodeOwner* node;
    const char* path;
    bool required;
  };
  const Binding bindings[] = {
      {&mBackgroundOn, "BackgroundOn", true}, {&mBackgroundOff, "BackgroundOff", true},
      {&mRank, "NamePlate.Rank", true},       {&mName, "NamePlate.Name", true},
      {&mScore, "Score.Number", true},        {&mAvatar, "Avatar", false},
      {&mMetaTextF, "MetaTextF", false},      {&mMetaFlagF, "MetaFlagF", false},
      {&mMetaTextB, "MetaTextB", false},      {&mMetaFlagB, "MetaFlagB", false}};
  for (const Binding& binding : bindings) {
    cGUIJYMovieNode* node = mOwner.FindNodeByName(Jy::PureString(binding.path));
    // A missing required node is fatal and names the movie path and the node. Optional nodes stay
    // invalid.
    if (node == nullptr && binding.required) {
      // A row movie without its texts is the game's own broken content.
      static std::string reason;
      reason =
          std::string("leaderboard row of movie \"") +
          (movie.get() != nullptr ? std::string(movie->GetPath().view().data, movie->GetPath().view().length)
                                  : std::string()) +
          "\" lacks node \"" + binding.path + "\"";
      JY_FATAL(reason.c_str());
    }
    if (node != nullptr) binding.node->Set(movie, node);
  }
  // Without the front meta text the row has no meta nodes at all.
  if (!mMetaTextF.IsValid())
    for (cGUIJYMovieNodeOwner* node : {&mMetaFlagF, &mMetaTextB, &mMetaFlagB}) node->Invalidate();
  // After binding, the row is unfilled until the next layout call.
  mState = kUnfilled;
}

void cBasicLeaderboardDataDefaultRow::SetData(const PlatformLib::ScoreboardEntry*, std::int32_t, std::int32_t,
                                              bool, bool) {
  // This row shows only ready-made data; cPSOnlineLBDataRow overrides SetData.
  JY_FATAL("a default leaderboard row cannot show a board's entry");
}

PlatformLib::OnlineID cBasicLeaderboardDataDefaultRow::GetOnlineID() const {
  JY_FATAL("a default leaderboard row has no player");
}

void cBasicLeaderboardDataDefaultRow::SetRank(std::int32_t rank) {
  Jy::EmbeddedUcs2<16> text;
  // Ranks below 1 leave the rank blank: 7 gives "7.", and 0 gives "".
  if (rank >= 1) text.format(Jy::PureString("%n."), rank);
  SetText(mRank, text.view());
}

void cBasicLeaderboardDataDefaultRow::SetScore(std::int64_t score) {
  BufferedUcs2 text;
  getScoreString(score, text, 1000000000);
  SetText(mScore, text);
}

void cBasicLeaderboardDataDefaultRow::HideMeta() {
  for (const cGUIJYMovieNodeOwner* node : {&mMetaTextF, &mMetaFlagF, &mMetaTextB, &mMetaFlagB}) Hide(*node);
}

void cBasicLeaderboardDataDefaultRow::ShowFlag(const cGUIJYMovieNodeOwner& node, cGUIJYTexture& held,
                                               Jy::Texture* flag) {
  // The flag is held as a reference texture owned by this row, and any earlier one is destroyed. A
  // null flag or a node that is no plane hides the node instead.
  if (!node.IsValid()) return;
  cGUIJYPlaneNode* plane = node.AsPlane();
  if (flag == nullptr || plane == nullptr) {
    node.Hide();
    return;
  }
  held.Destroy();
  held.CreateRef(flag);
  plane->SetTexture(&held);
  node.Show();
}

void cBasicLeaderboardDataDefaultRow::SetRowData(std::int32_t rank, const Jy::PureUcs2& name,
                                                 std::int64_t score) {
  // The plain layout shows rank, name and score, with no meta nodes or avatar.
  SetRank(rank);
  SetText(mName, name);
  Show(mName);
  SetScore(score);
  HideMeta();
  Hide(mAvatar);
  mState = kData;
}

void cBasicLeaderboardDataDefaultRow::SetRowData(std::int32_t rank, const Jy::PureUcs2& name,
                                                 Jy::Texture* flag, const Jy::PureUcs2& team,
                                                 std::int64_t score) {
  SetRank(rank);
  // The name is cut to kMaxNameLength units, and the team's flag and name go on the back meta
  // nodes.
  SetText(mName, Jy::PureUcs2(name.data, name.length < kMaxNameLength ? name.length : kMaxNameLength));
  Show(mName);
  SetScore(score);
  Hide(mMetaTextF);
  Hide(mMetaFlagF);
  ShowFlag(mMetaFlagB, mFlagB, flag);
  if (mMetaTextB.IsValid()) {
    SetText(mMetaTextB, team);
    mMetaTextB.Show();
  }
  Hide(mAvatar);
  mState = kData;
}

void cBasicLeaderboardDataDefaultRow::SetRowData(std::int32_t rank, Jy::Texture* flag,
                                                 const Jy::PureUcs2& name, std::int64_t score) {
  // The football table layout hides the name and puts the team or country and its flag on the
  // front meta nodes, clearing the back ones.
  SetRank(rank);
  Hide(mName);
  SetScore(score);
  if (mMetaTextF.IsValid()) {
    SetText(mMetaTextF, name);
    mMetaTextF.Show();
  }
  ShowFlag(mMetaFlagF, mFlagF, flag);
  SetText(mMetaTextB, kNoText);
  Hide(mMetaFlagB);
  Hide(mAvatar);
  mState = kData;
}

void cBasicLeaderboardDataDefaultRow::SetLoadingRow(std::int32_t rank) {
  // A loading row keeps its rank but shows the loading text and a blank score.
  SetRank(rank);
  SetText(mName, LBLocalized(Jy::PureString("LOADING")));
  Show(mName);
  SetText(mScore, kNoText);
  HideMeta();
  Hide(mAvatar);
  mState = kLoading;
}

void cBasicLeaderboardDataDefaultRow::SetEmpty() {
  // Both backgrounds are hidden and the state becomes kEmpty, so a later SetFocused cannot
  // highlight this row.
  for (const cGUIJYMovieNodeOwner* node : {&mRank, &mName, &mScore}) SetText(*node, kNoText);
  Hide(mBackgroundOn);
  Hide(mBackgroundOff);
  HideMeta();
  Hide(mAvatar);
  mHighlighted = false;
  mState = kEmpty;
}

void cBasicLeaderboardDataDefaultRow::SetFocused(bool focused) {
  // An empty row stays unhighlighted.
  if (mState == kEmpty) return;
  mHighlighted = focused;
  for (const cGUIJYMovieNodeOwner* node : {&mRank, &mName, &mScore, &mMetaTextF, &mMetaTextB}) {
    // Only bound text nodes are recolored, so meta nodes may be missing.
    if (!node->IsValid() || node->AsText() == nullptr) continue;
    if (focused)
      node->SetSelectionTextColor(true);
    else
      node->SetDefaultTextColor(true);
  }
  if (focused) {
    Show(mBackgroundOn);
    Hide(mBackgroundOff);
  } else {
    Hide(mBackgroundOn);
    Show(mBackgroundOff);
  }
}

void cBasicLeaderboardDataDefaultRow::UpdateClipArea(const cGUIJYMovieNodeOwner& clip) {
  if (!mOwner.IsValid() || !clip.IsValid()) return;
  for (const cGUIJYMovieNodeOwner* node : {&mBackgroundOn, &mBackgroundOff, &mRank, &mName, &mScore,
                                           &mMetaTextF, &mMetaFlagF, &mMetaTextB, &mMetaFlagB, &mAvatar})
    if (node->IsValid()) node->SetWorldBorder(clip, 0);
}

float cBasicLeaderboardDataDefaultRow::GetMinRankWidth() const {
  // Measures "000." in the rank's font: the width that a three-digit rank takes.
  static const std::uint16_t kWidest[] = {'0', '0', '0', '.'};
  return TextWidth(mRank, Jy::PureUcs2(kWidest, 4));
}

float cBasicLeaderboardDataDefaultRow::GetRankWidth() const {
  cRenderableTextObject* object = mRank.IsValid() ? mRank.AsText() : nullptr;
  if (object == nullptr) return 0.0f;
  // Measures the rank text that was last set on the node.
  return TextWidth(mRank, object->GetLastText());
}

// ---------------------------------------------------------------- online row

void cPSOnlineLBDataRow::SetData(const PlatformLib::ScoreboardEntry* entry, std::int32_t dataIndex,
                                 std::int32_t board, bool, bool loading) {
  // Without an entry, or while loading, the row shows as loading at rank dataIndex + 1. It has no
  // player id and is not highlighted.
  if (entry == nullptr || loading) {
    SetLoadingRow(dataIndex + 1);
    mOnlineId = PlatformLib::OnlineID();
    cBasicLeaderboardDataDefaultRow::SetFocused(false);
    return;
  }
  // Names come from other players: decoded leniently and cut.
  Jy::EmbeddedUcs2<kMaxNameLength> name;
  name.setAsUtf8(entry->name.data, entry->name.length);
  mOnlineId = entry->onlineId;
  // On superscore boards the score is decoded through cZaruvidSuperScore, and the extra data is
  // never read as a team record.
  const bool superscore = isSuperscoreLB(board);
  const std::int64_t score = superscore ? cZaruvidSuperScore(entry->score).GetPublicValue() : entry->score;
  std::int32_t team = -1;
  const PlatformLib::DataBuffer* extra = entry->extraData.Get();
  // A team record is read only from extra data of at least 5 bytes. A negative team selects the
  // plain name layout.
  if (!superscore && extra != nullptr && extra->GetLength() >= 5)
    team = ReadLBTeamRecord(extra->GetData(), extra->GetLength());
  const cFootballMetaGame& football = gGameConfig.footballMetaGame;
  if (team >= 0) {
    const Jy::Ucs2 wideTeam = Widen(football.GetTeamName(team));
    SetRowData(entry->rank, name.view(), football.GetTeamCountryFlag(team), wideTeam, score);
  } else {
    SetRowData(entry->rank, name.view(), score);
  }
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  const PlatformLib::OnlineID me =
      player != nullptr ? player->GetUserOnlineIDForScoreboard(board) : PlatformLib::OnlineID();
  // Highlights the signed-in player's own row by comparing online ids for this board; nothing is
  // highlighted when there is no player.
  cBasicLeaderboardDataDefaultRow::SetFocused(me.IsValid() && me.id == entry->onlineId.id);
}

void cPSOnlineLBDataRow::SetEmpty() {
  cBasicLeaderboardDataDefaultRow::SetEmpty();
  // The player id is cleared so an empty row matches no one.
  mOnlineId = PlatformLib::OnlineID();
}
