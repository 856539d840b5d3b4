/*
 * Gives the table script setters that forward straight to the VXTable, its game or its dot matrix.
 * It also offers a two-step local high-score entry, where registerHighscore and registerInitial
 * fill Score and Initial and AddLocalHighScore commits them. Language queries are answered by
 * raising a signal chosen by name. Initialize caches the VXTable, so until it runs, or when the
 * engine is no VXTable, every slot that needs the table does nothing.
 */
#include "rvn/system/TableSettings.h"

#include <algorithm>

#include "content/UserProfile.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

void TableSettingsInterface::DescribeType(VXTypeBuilder<TableSettingsInterface>& type) {
  using T = TableSettingsInterface;
  type.Name("TableSettingsInterface");
  type.Property<&T::Initial>("Initial", VX_PROVIDER(VXUcs2PVP, ""), 2, 30);
  type.Property<&T::Score>("Score", VX_PROVIDER(VXInt64PVP, 0), 2, 30);
  type.Slot<&T::OnsetDotmatrixColorPreset>("setDotmatrixColorPreset");
  type.Slot<&T::OnsetDetailedScoreFeedback>("setDetailedScoreFeedback");
  type.Slot<&T::OnsetDotmatrixSubtitles>("setDotmatrixSubtitles");
  type.Slot<&T::OnsetDotmatrixLocalisation>("setDotmatrixLocalisation");
  type.Slot<&T::OnregisterHighscore>("registerHighscore");
  type.Slot<&T::OnregisterInitial>("registerInitial");
  type.Slot<&T::OnAddLocalHighScore>("AddLocalHighScore");
  type.Slot<&T::OnresetLocalHighScores>("resetLocalHighScores");
  type.Slot<&T::OngetSystemLanguage>("getSystemLanguage");
  type.Slot<&T::OngetDotmatrixLanguage>("getDotmatrixLanguage");
  type.Slot<&T::OnsetBallCollisionNudgeLimit>("setBallCollisionNudgeLimit");
  // Signal 0 is the answer when no other one fits.
  type.Signal<VXVoid>("lang_ENG");
  type.Signal<VXVoid>("lang_FR");
  type.Signal<VXVoid>("lang_IT");
  type.Signal<VXVoid>("lang_GER");
  type.Signal<VXVoid>("lang_SPA");
  type.Signal<VXVoid>("lang_JAP");
}

void TableSettingsInterface::Initialize() { mTable = dynamic_cast<VXTable*>(GetEngine()); }

void TableSettingsInterface::OnsetDotmatrixColorPreset(const std::int64_t& palette) {
  // The palette is set only when the table allows choosing one, clamped to 0..7, so 9 becomes 7.
  if (mTable == nullptr || !mTable->CanTableChoosePalette() || mTable->GetDotMatrix() == nullptr) return;
  mTable->GetDotMatrix()->SetDMDPalette(static_cast<std::int32_t>(std::clamp<std::int64_t>(palette, 0, 7)));
}

void TableSettingsInterface::OnsetDetailedScoreFeedback(const bool& on) {
  if (mTable != nullptr && mTable->GetGame() != nullptr) mTable->GetGame()->SetDetailedScoreFeedback(on);
}

void TableSettingsInterface::OnsetDotmatrixSubtitles(const bool& on) {
  if (mTable != nullptr && mTable->GetDotMatrix() != nullptr) mTable->GetDotMatrix()->SetSubtitles(on);
}

void TableSettingsInterface::OnsetDotmatrixLocalisation(const bool& on) {
  // Goes through the engine directly, so it works even without a VXTable.
  GetEngine()->SetLocalizationFlag(on);
}

void TableSettingsInterface::OnAddLocalHighScore() {
  if (Initial.length > 0 && mTable != nullptr) {
    userProfile.AddLocalHighScore(mTable->GetContextId(), Initial.view(), Score);
    userProfile.write();
    // Called after the write so that the list the script reads matches the profile.
    mTable->GetHighScores();
  }
  // Also reached with empty initials or no table, so a pending entry never outlives one call.
  Initial = VXUcs2();
  Score = 0;
}

void TableSettingsInterface::OnresetLocalHighScores() {
  if (mTable == nullptr) return;
  if (PlayTable* host = mTable->GetHost()) host->ResetLocalHighScore();
  // Re-read even when there is no host and nothing was reset.
  mTable->GetHighScores();
}

void TableSettingsInterface::OngetSystemLanguage() {
  if (mTable != nullptr) Answer(mTable->GetLanguage());
}

void TableSettingsInterface::OngetDotmatrixLanguage() {
  if (mTable != nullptr) Answer(mTable->GetDMLanguage());
}

void TableSettingsInterface::Answer(const Jy::PureString& code) {
  // The code is looked up by signal name, and a negative index from FindSignal means no match.
  const std::int32_t signal = FindSignal(VXStr::Ref(code));
  Raise(signal >= 0 ? signal : 0);
}

void TableSettingsInterface::OnsetBallCollisionNudgeLimit(const float& speed) {
  if (mTable != nullptr) mTable->SetBallCollisionNudgeLimit(speed);
}
