/*
 * Builds the rows of a leaderboard pane's list. The base row shows its node when activated and
 * hides it when deactivated. The default row binds five child nodes found by path under its own
 * node, then writes rank, name and score texts, colours them and shows one of two backgrounds. The
 * online row adds a loading placeholder and super-score conversion, and highlights the signed-in
 * player's own entry. The local row fills the same nodes but is never highlighted. SetNode and
 * SetupNodes must run before SetData, and a child the movie lacks stays invalid, so the writers
 * that check validity skip it.
 */
#include "menu/infopane/LBPaneRows.h"

#include "content/LocalScores.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "menu/infopane/InfoPane.h"
#include "online/OnlinePlayer.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"

RTI_DEFINE_ABSTRACT_CLASS(cLBPaneRowBase)
void cLBPaneRowBase::InitClass(cClassRTIBase* rti, cLBPaneRowBase*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

RTI_DEFINE_CLASS(cLBPaneDefaultRow)
void cLBPaneDefaultRow::InitClass(cClassRTIBase* rti, cLBPaneDefaultRow*) {
  RTI_ADD_PARENT(rti, cLBPaneRowBase);
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

// Each class lists every ancestor up to cBasicGUIComponent, not only its direct parent.
RTI_DEFINE_CLASS(cPSLBPaneOnlineRow)
void cPSLBPaneOnlineRow::InitClass(cClassRTIBase* rti, cPSLBPaneOnlineRow*) {
  RTI_ADD_PARENT(rti, cLBPaneDefaultRow);
  RTI_ADD_PARENT(rti, cLBPaneRowBase);
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

RTI_DEFINE_CLASS(cPSLBPaneLocalRow)
void cPSLBPaneLocalRow::InitClass(cClassRTIBase* rti, cPSLBPaneLocalRow*) {
  RTI_ADD_PARENT(rti, cLBPaneDefaultRow);
  RTI_ADD_PARENT(rti, cLBPaneRowBase);
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

namespace {

// Invalid owners, left by SetupNodes when the movie has no such child, are skipped so that rows
// still work with sparser movies.
void ScaleText(const cGUIJYMovieNodeOwner& node, const Jy::PureUcs2& text) {
  if (node.IsValid()) node.SetScaleText(text, -1.0f, cLBPaneDefaultRow::kMinTextSize);
}

void ShowIf(const cGUIJYMovieNodeOwner& node, bool shown) {
  if (!node.IsValid()) return;
  if (shown)
    node.Show();
  else
    node.Hide();
}

// A player's name on one line in the node's box.
void WriteName(const cGUIJYMovieNodeOwner& owner, const Jy::PureUcs2& name) {
  // A node of a kind other than text still gets a name, but with the text node's default
  // alignments instead of its own.
  cRenderableTextObject* text = owner.IsValid() ? owner.AsText() : nullptr;
  if (text == nullptr) return;
  cGUIJYMovieNode* node = owner.GetNode();
  const auto* textNode =
      node->GetKind() == cGUIJYMovieNode::kKindText ? static_cast<const cGUIJYTextNode*>(node) : nullptr;
  const std::int32_t vertical = textNode != nullptr ? textNode->mVAlign : cGUIJYTextNode::kDefaultVAlign;
  const std::int32_t horizontal = textNode != nullptr ? textNode->mHAlign : cGUIJYTextNode::kDefaultHAlign;
  text->SetPlayerName(name, vertical, horizontal, text->GetFontSize(), cLBPaneDefaultRow::kMinTextSize, 1.0f,
                      true, 0.0f);
}

}  // namespace

// ---------------------------------------------------------------- base

void cLBPaneRowBase::Activate() {
  SetFlags(kFlagActive);
  if (mOwner.IsValid()) mOwner.Show();
}

void cLBPaneRowBase::Deactivated() {
  ClearFlags(kFlagActive);
  if (mOwner.IsValid() && mOwner.IsVisible()) mOwner.Hide();
}

// ---------------------------------------------------------------- default row

void cLBPaneDefaultRow::SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node) {
  // When the row loses its node, the child owners are cleared first so that none keeps a node of
  // the detached movie.
  if (node == nullptr)
    for (cGUIJYMovieNodeOwner* owner : {&mRank, &mName, &mScore, &mBackgroundOn, &mBackgroundOff})
      owner->Invalidate();
  cLBPaneRowBase::SetNode(movie, node);
}

void cLBPaneDefaultRow::SetupNodes() {
  const struct {
    cGUIJYMovieNodeOwner* owner;
    const char* path;
  } nodes[] = {{&mRank, "Rank"},
               {&mName, "NameScore.Name"},
               {&mScore, "NameScore.Score"},
               {&mBackgroundOn, "BackgroundOn"},
               {&mBackgroundOff, "BackgroundOff"}};
  for (const auto& binding : nodes) {
    // A path the movie lacks, or a row without a node, leaves that owner invalid rather than
    // stale.
    cGUIJYMovieNode* node = mOwner.IsValid() ? mOwner.FindNodeByName(Jy::PureString(binding.path)) : nullptr;
    if (node != nullptr)
      binding.owner->Set(mOwner.GetMovie(), node);
    else
      binding.owner->Invalidate();
  }
}

void cLBPaneDefaultRow::SetData(const sLBPaneEntry*, std::int32_t, std::int32_t, bool, bool) {
  JY_FATAL("a leaderboard pane's default row shows no entry: its DataRow names no online or local row");
}

void cLBPaneDefaultRow::SetRank(std::int32_t rank) {
  Jy::EmbeddedUcs2<16> text;
  // Rank 0 or below leaves the text empty, so an unranked entry shows no number; rank 3 is
  // formatted with a trailing dot.
  if (rank > 0) text.format(Jy::PureString("%n."), rank);
  ScaleText(mRank, text.view());
}

void cLBPaneDefaultRow::SetRowData(std::int32_t rank, const Jy::PureUcs2& name, std::int64_t score) {
  SetRank(rank);
  WriteName(mName, name);
  BufferedUcs2 text;
  // Only positive scores go through getScoreString, which abbreviates from kAbbreviateFrom
  // (1000000000) upward; zero and negative scores both show a plain "0".
  if (score > 0) {
    getScoreString(score, text, kAbbreviateFrom);
    ScaleText(mScore, text);
  } else {
    static const std::uint16_t kZero[] = {'0'};
    ScaleText(mScore, Jy::PureUcs2(kZero, 1));
  }
  // The texts are shown again because SetEmpty may have hidden them when the row was last reused.
  for (const cGUIJYMovieNodeOwner* node : {&mRank, &mName, &mScore}) ShowIf(*node, true);
}

void cLBPaneDefaultRow::Colour(bool selected) {
  mHighlighted = selected;
  // Only text nodes take a colour; the flag is kept in mHighlighted for IsHighlighted.
  for (const cGUIJYMovieNodeOwner* node : {&mRank, &mName, &mScore}) {
    if (node->AsText() == nullptr) continue;
    if (selected)
      node->SetSelectionTextColor(true);
    else
      node->SetDefaultTextColor(true);
  }
  ShowIf(mBackgroundOn, selected);
  ShowIf(mBackgroundOff, !selected);
}

void cLBPaneDefaultRow::SetFocused(bool focused) { Colour(focused); }

void cLBPaneDefaultRow::SetEmpty() {
  // Both backgrounds are hidden as well, so an empty row draws nothing until SetRowData or Colour
  // shows parts again.
  for (const cGUIJYMovieNodeOwner* node : {&mRank, &mName, &mScore, &mBackgroundOn, &mBackgroundOff})
    ShowIf(*node, false);
  mHighlighted = false;
}

void cLBPaneDefaultRow::UpdateClipArea(const cGUIJYMovieNodeOwner& area) {
  if (!mOwner.IsValid() || !area.IsValid()) return;
  // Every valid part is clipped to the list's area, so rows scrolled past its edge are cut off.
  for (const cGUIJYMovieNodeOwner* node : {&mRank, &mName, &mScore, &mBackgroundOn, &mBackgroundOff})
    if (node->IsValid()) node->SetWorldBorder(area, 0);
}

// ---------------------------------------------------------------- online and local rows

void cPSLBPaneOnlineRow::SetData(const sLBPaneEntry* entry, std::int32_t dataIndex,
                                 std::int32_t leaderboardId, bool focused, bool loading) {
  // A loading row shows its place from the data index (index 0 shows rank 1), the string table's
  // loading text and a blank score, and it takes the caller's focus flag.
  if (loading) {
    SetRank(dataIndex + 1);
    ScaleText(mName, InfoPaneParts::StringTableText(Jy::PureString("LOADING")));
    ScaleText(mScore, Jy::PureUcs2());
    for (const cGUIJYMovieNodeOwner* node : {&mRank, &mName, &mScore}) ShowIf(*node, true);
    SetFocused(focused);
    return;
  }
  // A null entry past the loading case means no score at this index, so the row is blanked.
  if (entry == nullptr) {
    SetEmpty();
    return;
  }
  // The super-score board holds public values; read as one they saturate
  // instead of showing what the native form cannot hold.
  const std::int64_t score =
      isSuperscoreLB(leaderboardId) ? cZaruvidSuperScore(entry->score).GetPublicValue() : entry->score;
  SetRowData(entry->rank, entry->name.view(), score);
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  // Without a player, or without an id on this board, own equals kNoPlayer, and the first check
  // keeps an entry with that same value from being highlighted.
  const std::int64_t own = player != nullptr ? player->GetUserOnlineIDForScoreboard(leaderboardId).id
                                             : PlatformLib::OnlineID::kNoPlayer;
  SetFocused(own != PlatformLib::OnlineID::kNoPlayer && own == entry->userNumber);
}

// SetFocused is empty here, so the row calls Colour(false) directly to reset text colours and
// backgrounds from any earlier use; the index, board id and flags are ignored.
void cPSLBPaneLocalRow::SetData(const sLBPaneEntry* entry, std::int32_t, std::int32_t, bool, bool) {
  if (entry == nullptr) {
    SetEmpty();
    return;
  }
  Colour(false);
  SetRowData(entry->rank, entry->name.view(), entry->score);
}
