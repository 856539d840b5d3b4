#pragma once

#include <map>
#include <string>

#include "telemetry/GameServerTelemetry.h"

// A server configuration for tests: the text of each parameter key.
struct ParameterConfiguration {
  std::map<std::string, std::string> texts;

  bool Find(const Jy::PureString& key, Jy::PureString& text) {
    const auto it =
        texts.find(std::string(key.data != nullptr ? key.data : "", static_cast<std::size_t>(key.length)));
    if (it == texts.end()) return false;
    text = Jy::PureString(it->second.data(), static_cast<std::int32_t>(it->second.size()));
    return true;
  }
  PlatformLib::GameServerTelemetry::ParameterTextLookup Lookup() {
    return PlatformLib::GameServerTelemetry::ParameterTextLookup::create<ParameterConfiguration,
                                                                         &ParameterConfiguration::Find>(
        *this);
  }
  // Hands it to every registered parameter as the server would.
  void ApplyFromServer() { PlatformLib::GameServerTelemetry::ApplyConfiguration(Lookup(), true); }
};
