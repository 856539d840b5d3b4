#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

namespace Jy {
class FileSystem;
class Texture;
}  // namespace Jy

// The football meta-game's teams and countries: which table plays for which
// team of which country. Read from "Football.cfg" (the game configuration's,
// then every catalogue package's that carries one).
class cFootballMetaGame {
  RTI_DECLARE_ROOT_CLASS_KIND(cFootballMetaGame, tForwardingClassRTI<cFootballMetaGame>)

 public:
  // Texts of a record keep at most this many bytes, cut on a character.
  static constexpr std::int32_t kMaxTextBytes = 64;

  struct sCountry {
    std::int32_t countryId = 0;
    Jy::String name;
    Jy::String icon;
  };
  struct sTeam {
    std::int32_t contextId = -1;
    std::int16_t teamId = 0;
    std::int16_t countryId = 0;
    std::int16_t seasonContLBID = -1;
    std::int16_t contLBID = -1;
    Jy::String name;
    Jy::String logo;
  };

  Jy::DynamicArray<sCountry> countries;
  Jy::DynamicArray<sTeam> teams;

  virtual ~cFootballMetaGame() = default;

  // Applies the file when it loads without problems; otherwise nothing
  // changes. A list the file names replaces the old one; one it omits stays.
  void LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem);
  // "Teams" and "Countries".
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);

  // The first team of the table: its team and country ids, -1 both when none.
  void GetTeamAndCountry(std::int32_t contextId, std::int8_t& teamId, std::int8_t& countryId) const;
  // Localised names; the empty text when no record matches.
  Jy::String GetTeamName(std::int32_t teamId) const;
  Jy::String GetCountryName(std::int32_t countryId) const;
  // The GUI's preloaded flag texture of the team's country, or of a country;
  // null when a record or the texture is missing.
  Jy::Texture* GetTeamCountryFlag(std::int32_t teamId) const;
  Jy::Texture* GetCountryFlag(std::int32_t countryId) const;
};
