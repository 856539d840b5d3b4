/*
 * Reads the football meta-game's team and country lists from a config file and answers lookups by
 * table context, team id or country id. LoadFrom loads the file with the GUI's default loader and
 * passes each top-level node to SerializeCustom. SerializeCustom rebuilds whichever of the two
 * lists the node names, then LoadFrom releases the config. Each lookup scans its list and takes
 * the first match; with no match it yields ids of -1, empty text or a null texture.
 */
#include "content/FootballMetaGame.h"

#include "content/ContentFiles.h"
#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUIConfigLoader.h"
#include "gui/GUIJYTexture.h"
#include "jy/core/Config.h"
#include "shell/AppLog.h"
#include "shell/StringTable.h"

RTI_DEFINE_CLASS_KIND(cFootballMetaGame, tForwardingClassRTI<cFootballMetaGame>)

void cFootballMetaGame::InitClass(cClassRTIBase*, cFootballMetaGame*) {}

namespace {

// A text value cut to the record's bound on a whole character; false when
// the value is no text.
bool recordText(const Jy::ConfigValue* value, Jy::String& out) {
  if (value == nullptr || !value->isText()) return false;
  const Jy::PureString text = value->text();
  out = Jy::PureString(text.data, utf8PrefixLength(text, cFootballMetaGame::kMaxTextBytes));
  return true;
}

// A number through the serializer's value lookup (named constants).
bool lookedUpNumber(const Jy::Config& block, const char* key, cConfigSerializer* serializer,
                    std::int32_t& out) {
  const Jy::ConfigValue* value = block.findConfigValue(key);
  if (value == nullptr) return false;
  // With a serializer, the raw value goes through GetValue first, so a named constant in the file
  // resolves to its number; without one the text is read as written. Text that is not a 32-bit
  // integer leaves out unchanged.
  const Jy::ConfigValue& used = serializer != nullptr ? serializer->GetValue(*value) : *value;
  const Jy::PureString text = used.text();
  if (!text.isS32()) return false;
  out = text.asS32();
  return true;
}

// Unlike lookedUpNumber, this reads the text literally with no serializer mapping.
bool plainNumber(const Jy::Config& block, const char* key, std::int32_t& out) {
  const Jy::ConfigValue* value = block.findConfigValue(key);
  if (value == nullptr || !value->text().isS32()) return false;
  out = value->text().asS32();
  return true;
}

}  // namespace

void cFootballMetaGame::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Only the two list nodes are handled; any other node name returns without touching either list.
  const bool isTeams = node.name == "Teams";
  if (!isTeams && !(node.name == "Countries")) return;
  const Jy::ConfigValue& list = node.value;
  const std::int32_t count = list.nElements();
  if (isTeams) {
    // The named list is emptied before reading, so a second file naming it replaces it whole; the
    // other list is kept.
    teams.destroy();
    teams.reserve(count);
  } else {
    countries.destroy();
    countries.reserve(count);
  }
  for (std::int32_t i = 0; i < count; ++i) {
    const Jy::ConfigValue& element = list[i];
    // Non-struct elements are skipped, so the list can end shorter than count.
    if (!element.isStruct()) continue;
    const Jy::Config& block = *element.structure;
    std::int32_t number = 0;
    if (isTeams) {
      sTeam team;
      // A missing or non-numeric key keeps the struct default: context id -1, team and country ids
      // 0, board ids -1.
      if (plainNumber(block, "ContextID", number)) team.contextId = number;
      // Narrowed to 16 bits, so a file value of 70000 is stored as 4464.
      if (lookedUpNumber(block, "TeamID", serializer, number))
        team.teamId = static_cast<std::int16_t>(number);
      if (lookedUpNumber(block, "CountryID", serializer, number))
        team.countryId = static_cast<std::int16_t>(number);
      recordText(block.findConfigValue("Name"), team.name);
      recordText(block.findConfigValue("Logo"), team.logo);
      if (plainNumber(block, "SeasonContLBID", number))
        team.seasonContLBID = static_cast<std::int16_t>(number);
      if (plainNumber(block, "ContLBID", number)) team.contLBID = static_cast<std::int16_t>(number);
      teams.add(team);
    } else {
      sCountry country;
      if (lookedUpNumber(block, "CountryID", serializer, number)) country.countryId = number;
      recordText(block.findConfigValue("Name"), country.name);
      recordText(block.findConfigValue("Icon"), country.icon);
      countries.add(country);
    }
  }
}

void cFootballMetaGame::LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  cGUIDefaultConfigLoader loader;
  Jy::Config* config = nullptr;
  // A failed or empty load returns before anything changes, so the previous lists stay.
  if (loader.TryLoadConfig(path, config, fileSystem) != cGUIConfigLoader::kLoaded || config == nullptr)
    return;
  cConfigSerializer serializer;
  serializer.SetLoader(&loader);
  serializer.SetOutsideData(true);
  if (fileSystem != nullptr) serializer.SetFileSystem(fileSystem);
  // The file's top level is the meta-game itself: its two lists.
  for (const Jy::ConfigNode& node : config->nodes) SerializeCustom(node, &serializer);
  // The config belongs to the loader and is released through it once every node has been read.
  loader.ReleaseConfig(*config);
}

void cFootballMetaGame::GetTeamAndCountry(std::int32_t contextId, std::int8_t& teamId,
                                          std::int8_t& countryId) const {
  // The first team with the context wins; its 16-bit ids are narrowed to 8 bits for the caller.
  for (const sTeam& team : teams) {
    if (team.contextId != contextId) continue;
    teamId = static_cast<std::int8_t>(team.teamId);
    countryId = static_cast<std::int8_t>(team.countryId);
    return;
  }
  teamId = -1;
  countryId = -1;
}

Jy::String cFootballMetaGame::GetTeamName(std::int32_t teamId) const {
  for (const sTeam& team : teams) {
    if (team.teamId == teamId) return localisedUtf8(team.name);
  }
  return Jy::String(Jy::PureString("", 0));
}

Jy::String cFootballMetaGame::GetCountryName(std::int32_t countryId) const {
  for (const sCountry& country : countries) {
    if (country.countryId == countryId) return localisedUtf8(country.name);
  }
  return Jy::String(Jy::PureString("", 0));
}

Jy::Texture* cFootballMetaGame::GetCountryFlag(std::int32_t countryId) const {
  for (const sCountry& country : countries) {
    if (country.countryId != countryId) continue;
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    Jy::String name;
    // The name is the GUI's GFx path followed by the icon, or the icon alone without a param
    // holder. Only a texture already preloaded under that name is found; nothing is loaded here.
    name.format("%n%n", holder != nullptr ? holder->GetGFxPath() : Jy::String(), country.icon);
    cGUIJYTexture* texture = GUI::gGUI.GetGraphicsLib().GetPreloadedTextureByName(name);
    return texture != nullptr ? texture->texture() : nullptr;
  }
  return nullptr;
}

Jy::Texture* cFootballMetaGame::GetTeamCountryFlag(std::int32_t teamId) const {
  for (const sTeam& team : teams) {
    // Only the first team with the id is tried; if its country has no flag, null is returned even
    // when a later team with the same id has one.
    if (team.teamId == teamId) return GetCountryFlag(team.countryId);
  }
  return nullptr;
}
