#include "menu/lb/LBScreen.h"

void EnsureLBScreenClassesLinked() {}

// The leaderboard screen's classes register in this order: the screen, the
// data handlers, the dial, the rows, the extra entry.

RTI_DEFINE_CLASS(cLBScreen)
void cLBScreen::InitClass(cClassRTIBase* rti, cLBScreen*) { RTI_ADD_PARENT(rti, cDelayedActivationScreen); }

RTI_DEFINE_ABSTRACT_CLASS(cBasicLeaderboardData)
void cBasicLeaderboardData::InitClass(cClassRTIBase*, cBasicLeaderboardData*) {}

RTI_DEFINE_CLASS_KIND(cOnlineHighscoreData, tPostSerializeClassRTI<cOnlineHighscoreData>)
void cOnlineHighscoreData::InitClass(cClassRTIBase* rti, cOnlineHighscoreData*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardData);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cOnlineHighscoreData, "DataRow", SetDataRow, GetDataRow);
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

RTI_DEFINE_CLASS_KIND(cSuperLeagueData, tPostSerializeClassRTI<cSuperLeagueData>)
void cSuperLeagueData::InitClass(cClassRTIBase* rti, cSuperLeagueData*) {
  RTI_ADD_PARENT(rti, cBasicLeaderboardData);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cSuperLeagueData, "DataRow", SetDataRow, GetDataRow);
  rti->AddProperty(new tLBBoolRTIProperty<cSuperLeagueData>(
                       Jy::PureString("Team"), &cSuperLeagueData::SetTeam, &cSuperLeagueData::GetTeam),
                   false);
  rti->AddProperty(new tLBBoolRTIProperty<cSuperLeagueData>(
                       Jy::PureString("Honor"), &cSuperLeagueData::SetHonor, &cSuperLeagueData::GetHonor),
                   false);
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

// ---------------------------------------------------------------- screen

cLBScreen::cLBScreen() = default;
cLBScreen::~cLBScreen() = default;

// Keys reach the screen through the base's focusable handler, bound to it.
void cLBScreen::StartActivation() { ActivateButtonLayer(); }

const cLBScreenExtraTableListEntry* cLBScreen::FindExtraTable(std::int32_t id) const {
  for (const Jy::SharedPointer<cLBScreenExtraTableListEntry>& entry : mExtraTables)
    if (entry->mID == id) return entry.get();
  return nullptr;
}

void cLBScreen::AddExtraTable(const Jy::SharedPointer<cLBScreenExtraTableListEntry>& entry) {
  if (entry.get() != nullptr) mExtraTables.push_back(entry);
}
