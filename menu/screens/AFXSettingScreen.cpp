/*
 * Registers the arcade effects screen and its menu interface with the class registry, and keeps
 * working copies of the popup thresholds, ball trail and competition notice between the profile
 * and the menu's choosers. StartActivation loads the copies before the base activation, and
 * Deactivated saves them, unless the deactivation is a reactivation, in which case it drops them.
 * The two chooser step callbacks keep the thresholds consistent. The popup step skips values above
 * a nonzero major threshold, and the major step skips nonzero values below the popup threshold.
 * Each change or reset ends in RefreshSet.
 */
#include "menu/screens/AFXSettingScreen.h"

#include "content/UserProfile.h"
#include "menu/widgets/Chooser.h"

RTI_DEFINE_CLASS(cAFXSettingScreenInterface)
void cAFXSettingScreenInterface::InitClass(cClassRTIBase* rti, cAFXSettingScreenInterface*) {
  RTI_ADD_PARENT(rti, cGUIMenuInterface);
  rti->AddInterface(new cInterfaceDefinitionBase(&cAFXSettingScreen::s_ClassRTI,
                                                 &tGUIMenuInterface<cAFXSettingScreen>::ScreenOf),
                    false);
}

RTI_DEFINE_CLASS(cAFXSettingScreen)
void cAFXSettingScreen::InitClass(cClassRTIBase* rti, cAFXSettingScreen*) {
  RTI_ADD_PARENT(rti, cMenuScreen);
  RTI_ADD_PROPERTY(rti, cAFXSettingScreen, "PopupScore", mPopupScore);
  RTI_ADD_PROPERTY(rti, cAFXSettingScreen, "PopupScoreMajor", mPopupScoreMajor);
  RTI_ADD_PROPERTY(rti, cAFXSettingScreen, "BallTrail", mBallTrail);
  RTI_ADD_PROPERTY(rti, cAFXSettingScreen, "IGC", mIGC);
  RTI_ADD_PROPERTY(rti, cAFXSettingScreen, "SetIGC", mSetIGC);
  RTI_ADD_FUNCTION(rti, cAFXSettingScreen, "OnPopupScoreStep", OnPopupScoreStep);
  RTI_ADD_FUNCTION(rti, cAFXSettingScreen, "OnMajorPopupScoreStep", OnMajorPopupScoreStep);
  RTI_ADD_FUNCTION(rti, cAFXSettingScreen, "IsMajorPopupScoreDisabled", IsMajorPopupScoreDisabled);
  RTI_ADD_FUNCTION(rti, cAFXSettingScreen, "OnResetToDefault", OnResetToDefault);
}

cAFXSettingScreen::cAFXSettingScreen() = default;

cAFXSettingScreen::~cAFXSettingScreen() = default;

void cAFXSettingScreen::LoadFromProfile() {
  const UserProfileArcadeFXValues& values = userProfile.arcadeFx.values;
  mPopupScore = userProfile.popupScore();
  // The profile keeps "no major popups" as kStoredNoMajor, while the working copy uses 0, so that
  // 0 means off for both thresholds; SaveToProfile maps 0 back.
  mPopupScoreMajor = values.majorPopupScore == kStoredNoMajor ? 0 : values.majorPopupScore;
  mBallTrail = userProfile.ballTrailEnabled() ? 1 : 0;
  mIGC = userProfile.competitionNotifyEnabled() ? 1 : 0;
  // SaveToProfile writes only while this is set, so a save without a load before it changes
  // nothing.
  mLoaded = true;
}

void cAFXSettingScreen::SaveToProfile() {
  if (mLoaded) {
    userProfile.setPopupScore(mPopupScore);
    userProfile.setMajorPopupScore(mPopupScoreMajor == 0 ? kStoredNoMajor : mPopupScoreMajor);
    userProfile.setBallTrailEnabled(mBallTrail != 0);
    // The competition notice setting is written only when the script sets SetIGC.
    if (mSetIGC) userProfile.setCompetitionNotifyEnabled(mIGC != 0);
    cSettingsProfileLink::SaveAndApply();
  }
  // Cleared on every call, so a second save without a new load writes nothing.
  mLoaded = false;
}

namespace {

// The next index from i by s, wrapping at both ends of n options.
std::int32_t Wrap(std::int32_t j, std::int32_t n) {
  // One past either end wraps to the other end; with n = 4, 4 gives 0 and -1 gives 3.
  if (j >= n) return 0;
  if (j < 0) return n - 1;
  return j;
}

}  // namespace

std::int32_t cAFXSettingScreen::OnPopupScoreStep(std::int32_t index, std::int32_t step,
                                                 cGUIChooserBase* chooser) {
  // A chooser without options has nothing to step to.
  if (chooser == nullptr || chooser->mOptions.count <= 0) return index;
  const std::int32_t n = chooser->mOptions.count;
  // An index outside 0..n-1 (for example -1) does not survive Wrap, so the search starts from
  // option 0.
  const std::int32_t start = Wrap(index, n) == index ? index : 0;
  std::int32_t j = start;
  std::int32_t v = 0;
  // Values above the major threshold are skipped while it is on; after a
  // whole turn the start stands.
  do {
    // With options [0 1 1000 5000], major threshold 500, index 1 and step +1: 1000 and 5000 are
    // skipped, and the search lands on option 0 with value 0.
    j = Wrap(j + step, n);
    v = chooser->mOptions[j].data;
  } while (j != start && mPopupScoreMajor != 0 && mPopupScoreMajor < v);
  mPopupScore = v;
  // Popups off turns major popups off too, matching IsMajorPopupScoreDisabled.
  if (v == 0) mPopupScoreMajor = 0;
  RefreshSet();
  return j;
}

std::int32_t cAFXSettingScreen::OnMajorPopupScoreStep(std::int32_t index, std::int32_t step,
                                                      cGUIChooserBase* chooser) {
  // With popups off, the major chooser is answered index 0 and nothing changes.
  if (mPopupScore == 0) return 0;
  if (chooser == nullptr || chooser->mOptions.count <= 0) return index;
  const std::int32_t n = chooser->mOptions.count;
  // Unlike the popup step, an out-of-range index is returned unchanged and is not restarted at 0.
  if (index < 0 || index >= n) return index;
  std::int32_t j = index;
  // Below the popup threshold nothing is major; off (0) is always allowed.
  for (;;) {
    j = Wrap(j + step, n);
    if (j == index) return index;
    const std::int32_t v = chooser->mOptions[j].data;
    // With popup threshold 1000, options [0 500 1000 5000], index 0 and step +1: 500 is skipped
    // and 1000 is taken; only the index is chosen here.
    if (v == 0 || v >= mPopupScore) return j;
  }
}

void cAFXSettingScreen::OnResetToDefault(std::int32_t) {
  // The reset acts on the profile directly, so the working copies are reloaded from it and the
  // menu set is refreshed.
  userProfile.resetArcadeFXToDefault(mSetIGC);
  LoadFromProfile();
  RefreshSet();
}

void cAFXSettingScreen::StartActivation() {
  // Loaded before the base activation, so the properties already hold the profile's values when
  // the menu set activates.
  LoadFromProfile();
  cMenuScreen::StartActivation();
  mProfile.Follow(*this);
}

void cAFXSettingScreen::Deactivated() {
  // A reactivation is the temporary hide, which drops the edits instead of saving them.
  if (GetActivationFlags() != kReactivation) {
    SaveToProfile();
  } else {
    // Across a temporary hide the edits are dropped.
    mLoaded = false;
  }
  cMenuScreen::Deactivated();
  // The profile link stops following only after the base deactivation.
  mProfile.Stop();
}

// Referencing both class objects lets a call to this function pull this file's registrations into
// the link.
void EnsureAFXSettingScreenLinked() {
  (void)&cAFXSettingScreen::s_ClassRTI;
  (void)&cAFXSettingScreenInterface::s_ClassRTI;
}
