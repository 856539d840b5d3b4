#include "tools/localserver/Scenario.h"

#include <fstream>
#include <sstream>

#include "jy/core/Config.h"

namespace LocalServer {

namespace {

std::string Text(const Jy::ConfigValue& value) {
  const Jy::PureString text = value.text();
  return text.length > 0 ? std::string(text.data, static_cast<std::size_t>(text.length)) : std::string();
}

bool ReadInt(const Jy::Config& config, const char* key, std::int64_t low, std::int64_t high,
             std::int64_t& out, std::string& error) {
  const Jy::ConfigValue* value = config.findConfigValue(Jy::PureString(key));
  if (value == nullptr) return true;
  if (!value->isText() || !value->text().isS64() || value->text().asS64() < low ||
      value->text().asS64() > high) {
    error = std::string(key) + " is not a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  out = value->text().asS64();
  return true;
}

bool ReadFlag(const Jy::Config& config, const char* key, bool& out, std::string& error) {
  std::int64_t value = out ? 1 : 0;
  if (!ReadInt(config, key, 0, 1, value, error)) return false;
  out = value != 0;
  return true;
}

}  // namespace

bool Scenario::Parse(const std::string& text, Scenario& out, std::string& error) {
  Jy::Config config;
  Jy::TextFileMessages messages;
  messages.fileName = Jy::PureString("scenario");
  if (!config.load(Jy::ConstString(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size()))),
                   messages)) {
    error = std::string(messages.messages.data, static_cast<std::size_t>(messages.messages.length));
    return false;
  }
  if (const Jy::ConfigValue* location = config.findConfigValue(Jy::PureString("SetTitleID.Location"))) {
    if (!location->isArray() || location->nElements() != 2 || !(*location)[0].isText() ||
        !(*location)[1].isText()) {
      error = "SetTitleID.Location is not a list of two texts";
      return false;
    }
    out.location1 = Text((*location)[0]);
    out.location2 = Text((*location)[1]);
  }
  std::int64_t number = out.seed;
  if (!ReadInt(config, "SetTitleID.Seed", 0, UINT32_MAX, number, error)) return false;
  out.seed = static_cast<std::uint32_t>(number);
  if (const Jy::ConfigValue* greeting = config.findConfigValue(Jy::PureString("SetTitleID.Text"))) {
    if (!greeting->isText() && !greeting->isNone()) {
      error = "SetTitleID.Text is not a text";
      return false;
    }
    out.text = Text(*greeting);
  }
  number = static_cast<std::int64_t>(out.heartbeatSeconds);
  if (!ReadInt(config, "HeartbeatSeconds", 1, 86400, number, error)) return false;
  out.heartbeatSeconds = static_cast<double>(number);

  const struct {
    const char* key;
    int type;
  } kinds[] = {{"Results.Register", 0}, {"Results.Signin", 1}, {"Results.SetTitleID", 5}};
  for (const auto& kind : kinds) {
    const Jy::ConfigValue* list = config.findConfigValue(Jy::PureString(kind.key));
    if (list == nullptr) continue;
    std::deque<int>& codes = out.forced[kind.type];
    codes.clear();
    const std::int32_t n = list->isArray() ? list->nElements() : 1;
    for (std::int32_t i = 0; i < n; ++i) {
      const Jy::ConfigValue& item = list->isArray() ? (*list)[i] : *list;
      if (!item.isText() || !item.text().isS32() || item.text().asS32() < 0 || item.text().asS32() > 255) {
        error = std::string(kind.key) + " holds something that is not a result code from 0 to 255";
        return false;
      }
      codes.push_back(item.text().asS32());
    }
  }

  Faults& faults = out.faults;
  if (!ReadFlag(config, "Faults.Split", faults.split, error) ||
      !ReadFlag(config, "Faults.Merge", faults.merge, error) ||
      !ReadFlag(config, "Faults.BadPadding", faults.badPadding, error) ||
      !ReadFlag(config, "Faults.Silent", faults.silent, error)) {
    return false;
  }
  number = faults.dropAfter;
  if (!ReadInt(config, "Faults.DropAfter", -1, INT32_MAX, number, error)) return false;
  faults.dropAfter = static_cast<std::int32_t>(number);
  number = faults.stallAfter;
  if (!ReadInt(config, "Faults.StallAfter", -1, INT32_MAX, number, error)) return false;
  faults.stallAfter = static_cast<std::int32_t>(number);
  return true;
}

bool Scenario::Load(const std::string& path, Scenario& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot read the scenario " + path;
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (!Parse(text.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

}  // namespace LocalServer
