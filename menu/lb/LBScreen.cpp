#include "menu/lb/LBScreen.h"

#include <cstring>

#include "content/LocalScores.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"

void EnsureLBScreenClassesLinked() {}

// The leaderboard screen's classes register in this order: the screen, the
// data handlers, the dial, the rows, the extra entry.

RTI_DEFINE_CLASS(cLBScreen)
void cLBScreen::InitClass(cClassRTIBase* rti, cLBScreen*) { RTI_ADD_PARENT(rti, cDelayedActivationScreen); }

RTI_DEFINE_ABSTRACT_CLASS(cBasicLeaderboardData)
void cBasicLeaderboardData::InitClass(cClassRTIBase*, cBasicLeaderboardData*) {}

RTI_DEFINE_CLASS(cOnlineHighscoreData)
void cOnlineHighscoreData::InitClass(cClassRTIBase* rti, cOnlineHighscoreData*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardData);
  RTI_ADD_PROPERTY(rti, cOnlineHighscoreData, "DataRow", mDataRow);
  RTI_ADD_PROPERTY(rti, cOnlineHighscoreData, "NameKey", mNameKey);
  RTI_ADD_PROPERTY(rti, cOnlineHighscoreData, "Type", mType);
  RTI_ADD_PROPERTY(rti, cOnlineHighscoreData, "LBID", mLBID);
  rti->AddProperty(new tLBBoolRTIProperty<cOnlineHighscoreData>(Jy::PureString("Superscore"),
                                                                &cOnlineHighscoreData::SetSuperscore,
                                                                &cOnlineHighscoreData::GetSuperscore),
                   false);
  rti->AddProperty(new tLBBoolRTIProperty<cOnlineHighscoreData>(Jy::PureString("Wizardscore"),
                                                                &cOnlineHighscoreData::SetWizardscore,
                                                                &cOnlineHighscoreData::GetWizardscore),
                   false);
}

RTI_DEFINE_CLASS(cSuperLeagueData)
void cSuperLeagueData::InitClass(cClassRTIBase* rti, cSuperLeagueData*) {
  RTI_ADD_PARENT(rti, cOnlineHighscoreData);
}

RTI_DEFINE_CLASS(cLBScreenDialSwitch)
void cLBScreenDialSwitch::InitClass(cClassRTIBase* rti, cLBScreenDialSwitch*) {
  RTI_ADD_PARENT(rti, cDialSwitchComponent);
}

RTI_DEFINE_ABSTRACT_CLASS(cBasicLeaderboardDataRow)
void cBasicLeaderboardDataRow::InitClass(cClassRTIBase* rti, cBasicLeaderboardDataRow*) {
  RTI_ADD_PARENT(rti, cBasicGUIComponent);
}

RTI_DEFINE_CLASS(cBasicLeaderboardDataDefaultRow)
void cBasicLeaderboardDataDefaultRow::InitClass(cClassRTIBase* rti, cBasicLeaderboardDataDefaultRow*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardDataRow);
}

RTI_DEFINE_CLASS(cPSOnlineLBDataRow)
void cPSOnlineLBDataRow::InitClass(cClassRTIBase* rti, cPSOnlineLBDataRow*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardDataDefaultRow);
}

RTI_DEFINE_CLASS(cLBScreenExtraTableListEntry)
void cLBScreenExtraTableListEntry::InitClass(cClassRTIBase* rti, cLBScreenExtraTableListEntry*) {
  RTI_ADD_PROPERTY(rti, cLBScreenExtraTableListEntry, "ID", mID);
  RTI_ADD_PROPERTY(rti, cLBScreenExtraTableListEntry, "AllTimeLBID", mAllTimeLBID);
  RTI_ADD_PROPERTY(rti, cLBScreenExtraTableListEntry, "Texture", mTexture);
}

// ---------------------------------------------------------------- data

void cOnlineHighscoreData::Load() {
  mEntries.clear();
  const std::int32_t board =
      mSuperscore || mWizardscore ? static_cast<std::int32_t>(cZaruvidSuperScore::kLeaderboard) : mLBID;
  if (board < 0) return;
  const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(board, static_cast<float>(FriendsLBInfoHolder::kRefreshAge));
  if (!node || !node->mData) return;
  for (std::int32_t i = 0; i < node->mData->GetCount(); ++i) mEntries.push_back(node->mData->GetEntry(i));
  ++dataVersion;
}

cSuperLeagueData::cSuperLeagueData() { SetSuperscore(true); }

// ---------------------------------------------------------------- rows

void cBasicLeaderboardDataDefaultRow::SetupNodes() {
  mRank.Set(mOwner.GetMovie(), mOwner.FindNodeByName(Jy::PureString("Rank")));
  mName.Set(mOwner.GetMovie(), mOwner.FindNodeByName(Jy::PureString("Name")));
  mScore.Set(mOwner.GetMovie(), mOwner.FindNodeByName(Jy::PureString("Score")));
}

void cBasicLeaderboardDataDefaultRow::SetEntry(const FriendsLBInfoHolder::sFriendLBEntry* entry,
                                               bool highlighted) {
  constexpr float kMinimum = 12.0f;
  if (entry == nullptr) {
    for (const cGUIJYMovieNodeOwner* text : {&mRank, &mName, &mScore})
      if (text->IsValid()) text->SetScaleText(Jy::PureUcs2(), 0.0f, kMinimum);
    return;
  }
  Jy::EmbeddedUcs2<16> rank;
  rank.format(Jy::PureString("%n."), entry->rank);
  BufferedUcs2 score;
  getScoreString(entry->score, score, 100000000);
  const Jy::PureUcs2 texts[] = {rank.view(), Jy::PureUcs2(entry->name.text, entry->name.count), score};
  const cGUIJYMovieNodeOwner* nodes[] = {&mRank, &mName, &mScore};
  for (int i = 0; i < 3; ++i) {
    if (!nodes[i]->IsValid()) continue;
    nodes[i]->SetScaleText(texts[i], 0.0f, kMinimum);
    if (highlighted)
      nodes[i]->SetSelectionTextColor(true);
    else
      nodes[i]->SetDefaultTextColor(true);
  }
}

cPSOnlineLBDataRow::~cPSOnlineLBDataRow() { delete[] mOnlineIdText; }

void cPSOnlineLBDataRow::SetEntry(const FriendsLBInfoHolder::sFriendLBEntry* entry, bool highlighted) {
  delete[] mOnlineIdText;
  mOnlineIdText = nullptr;
  if (entry != nullptr) {
    const Jy::PureString id = entry->onlineId.text;
    mOnlineIdText = new char[static_cast<std::size_t>(id.length) + 1];
    if (id.length > 0) std::memcpy(mOnlineIdText, id.data, static_cast<std::size_t>(id.length));
    mOnlineIdText[id.length] = '\0';
  }
  cBasicLeaderboardDataDefaultRow::SetEntry(entry, highlighted);
}

// ---------------------------------------------------------------- screen

cLBScreen::cLBScreen() = default;
cLBScreen::~cLBScreen() = default;

// Keys reach the screen through the base's focusable handler, bound to it.
void cLBScreen::StartActivation() { ActivateButtonLayer(); }
