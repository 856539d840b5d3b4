#pragma once

#include <map>
#include <string>

#include "vornix/VXInterface.h"

namespace BallsTest {

// A string table of the keys it is given; others show as written. Install
// it as VXInterface::m_Instance for the score texts.
class TextHost : public VXInterface {
 public:
  std::map<std::string, std::string> texts;

  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString& key, bool) override {
    const std::string k(key.data, static_cast<std::size_t>(key.length));
    const auto it = texts.find(k);
    VXUcs2 text;
    text.Set(it != texts.end() ? it->second.c_str() : k.c_str());
    return text;
  }
  VXUcs2 GetStringU16(const Jy::PureString& section, const Jy::PureUcs2& key, bool english) override {
    std::string k;
    for (std::int32_t i = 0; i < key.length; ++i) k += static_cast<char>(key.data[i]);
    return GetString(section, Jy::PureString(k.data(), static_cast<std::int32_t>(k.size())), english);
  }
  VXUcs2 GetEngString(const Jy::PureString& section, const Jy::PureString& key) override {
    return GetString(section, key, true);
  }
  VXUcs2 GetEngStringU16(const Jy::PureString& section, const Jy::PureUcs2& key) override {
    return GetStringU16(section, key, true);
  }
};

}  // namespace BallsTest
