#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "vornix/VXInterface.h"

// The game's host of the table-scripting framework. Texts come from the
// running table's two string tables (tableStringTable in the current
// language, tableStringTable_eng in English), which the table's game-flow
// object fills and sorts before a table is built; the section argument takes
// no part in a lookup. Every text handed out is an owned copy, so it stays
// valid when the tables are refilled for the next table.
//
//     VXInterface::CreateInterface<RVNInterface>();
//     VXUcs2 text = VXInterface::m_Instance->GetString("", "Million", false);
class RVNInterface : public VXInterface {
 public:
  // UTF-16 keys are looked up by their UTF-8 form of at most this many bytes.
  static constexpr std::int32_t kMaxKeyBytes = 1024;

  // The input controller learns from the running table's launcher whether a
  // launch is pending.
  RVNInterface();

  // The control method of the input controller's active input.
  std::int32_t GetControlMethod() override;
  // True while the applet's language is one of those with localised table
  // texts ("eng", "us_en", "fr", "us_fr", "ita", "ger", "spa", "us_spa").
  bool IsLocalizationEnabled() override;
  bool IsFreeViewEnabled() override;

  // english: GetEngString. Otherwise an empty key gives the empty text, else
  // the key's text in the current language, else GetEngString.
  VXUcs2 GetString(const Jy::PureString& section, const Jy::PureString& key, bool english) override;
  // An empty key gives the empty text, else the key's English text, else the
  // key itself as UTF-16.
  VXUcs2 GetEngString(const Jy::PureString& section, const Jy::PureString& key) override;
  // The key as UTF-8, cut to at most kMaxKeyBytes on a character boundary,
  // then the 8-bit form.
  VXUcs2 GetStringU16(const Jy::PureString& section, const Jy::PureUcs2& key, bool english) override;
  VXUcs2 GetEngStringU16(const Jy::PureString& section, const Jy::PureUcs2& key) override;

  void OnPlayerChange(std::int32_t player) override;

  // Writes the UTF-8 form of the units into out (kMaxKeyBytes bytes), as many
  // whole characters as fit; a surrogate pair is kept or dropped whole.
  // Answers the bytes written.
  static std::int32_t KeyToUtf8(const Jy::PureUcs2& key, char* out);
};
