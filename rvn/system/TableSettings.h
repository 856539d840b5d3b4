#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"
#include "vornix/VXUcs2.h"

class VXTable;

// Where the table script hands its display and feedback choices to the
// host, enters a local high score (initials and score, then
// "AddLocalHighScore") and asks which language the game and the display use.
class TableSettingsInterface : public VXTargetClass<TableSettingsInterface, VXTarget> {
 public:
  // The pending high score; saved with the table from version 30 on.
  VXUcs2 Initial;
  std::int64_t Score = 0;

  static void DescribeType(VXTypeBuilder<TableSettingsInterface>& type);
  void Initialize() override;

  void OnsetDotmatrixColorPreset(const std::int64_t& palette);
  void OnsetDetailedScoreFeedback(const bool& on);
  void OnsetDotmatrixSubtitles(const bool& on);
  void OnsetDotmatrixLocalisation(const bool& on);
  void OnregisterHighscore(const std::int64_t& score) { Score = score; }
  void OnregisterInitial(const VXUcs2& initials) { Initial = initials; }
  // With initials: the profile's list of this table takes them (their first
  // three characters) with the score, the profile is written and the
  // script's list re-read. The pending entry is emptied in every case.
  void OnAddLocalHighScore();
  void OnresetLocalHighScores();
  void OngetSystemLanguage();
  void OngetDotmatrixLanguage();
  void OnsetBallCollisionNudgeLimit(const float& speed);

 private:
  // The language signal whose name is the code; "lang_ENG" for any other.
  void Answer(const Jy::PureString& code);

  VXTable* mTable = nullptr;
};
