#include "content/GameConfig.h"

#include <cstdint>

#include "jy/core/Config.h"
#include "shell/AppLog.h"

cGameConfig gGameConfig;

namespace {

bool readText(const Jy::Config& config, const char* key, Jy::String& out) {
  const Jy::ConfigValue* value = config.findConfigValue(key);
  if (value == nullptr) return true;
  if (!value->isText()) {
    JY_LOG(log_app, Jy::logError, "Game configuration: %n is not a text", key);
    return false;
  }
  out = value->text();
  return true;
}

bool readNumber(const Jy::Config& config, const char* key, std::int32_t& out) {
  const Jy::ConfigValue* value = config.findConfigValue(key);
  if (value == nullptr) return true;
  // Whole 32-bit numbers only: a larger one is refused rather than cut.
  const Jy::PureString text = value->text();
  if (!text.isS64() || text.asS64() < INT32_MIN || text.asS64() > INT32_MAX) {
    JY_LOG(log_app, Jy::logError, "Game configuration: %n is not a 32-bit number", key);
    return false;
  }
  out = static_cast<std::int32_t>(text.asS64());
  return true;
}

bool readBool(const Jy::Config& config, const char* key, bool& out) {
  const Jy::ConfigValue* value = config.findConfigValue(key);
  if (value == nullptr) return true;
  const Jy::PureString text = value->text();
  if (text == "true" || text == "1") {
    out = true;
  } else if (text == "false" || text == "0") {
    out = false;
  } else {
    JY_LOG(log_app, Jy::logError, "Game configuration: %n is not true or false", key);
    return false;
  }
  return true;
}

}  // namespace

void cGameConfig::ResetToDefault() { *this = cGameConfig(); }

void cGameConfig::Init() {
  ResetToDefault();
  LoadFrom(kFileName);
  loaded = true;
}

bool cGameConfig::LoadFrom(const Jy::PureString& path, Jy::FileSystem* fileSystem) {
  Jy::TextFileMessages messages;
  Jy::Config config;
  if (!config.eloadFromFile(path, messages, fileSystem)) {
    JY_LOG(log_app, Jy::logError, "Game configuration not read, defaults kept: %n", messages.messages);
    return false;
  }
  return Apply(config);
}

bool cGameConfig::Apply(const Jy::Config& config) {
  // Every key is read even after a bad one, so one mistake costs one value.
  bool good = true;
  good &= readText(config, "TitleName", titleName);
  good &= readText(config, "CompanyID", companyID);
  good &= readText(config, "TitleID", titleID);
  good &= readNumber(config, "AgeRating", ageRating);
  good &= readBool(config, "USVersion", usVersion);
  good &= readNumber(config, "GameID", gameID);
  good &= readText(config, "FeedbackMail", feedbackMail);
  good &= readText(config, "StrServerIP", strServerIP);
  good &= readNumber(config, "ServerPort", serverPort);
  good &= readText(config, "GameServerIP", gameServerIP);
  good &= readText(config, "RegServerIP", regServerIP);
  std::int32_t number = static_cast<std::int32_t>(oldGameServerIP);
  good &= readNumber(config, "OldGameServerIP", number);
  oldGameServerIP = static_cast<std::uint32_t>(number);
  number = static_cast<std::int32_t>(oldGameServerPort);
  good &= readNumber(config, "OldGameServerPort", number);
  oldGameServerPort = static_cast<std::uint32_t>(number);
  good &= readNumber(config, "MinDisplayWidth", minDisplayWidth);
  good &= readNumber(config, "MinDisplayHeight", minDisplayHeight);
  return good;
}
