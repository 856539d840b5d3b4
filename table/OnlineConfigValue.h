#pragma once

#include <cstdint>

#include "vornix/VXStr.h"

// A server-driven value handed from the host table to a table script: none
// (Unknown), an integer, a float or a text.
struct OnlineConfigValue {
  enum Type : std::int32_t { kUndefined = 0, kInteger = 1, kFloat = 2, kText = 3 };

  // The answer for a name with no parameter.
  static const OnlineConfigValue Unknown;

  std::int32_t type = kUndefined;
  std::int64_t integer = 0;
  float number = 0.0f;
  VXStr text;

  OnlineConfigValue() = default;
  explicit OnlineConfigValue(std::int64_t value) : type(kInteger), integer(value) {}
  explicit OnlineConfigValue(float value) : type(kFloat), number(value) {}
  // The text is copied.
  explicit OnlineConfigValue(const VXStr& value) : type(kText) {
    text.Set(value.data, static_cast<std::uint32_t>(value.length));
  }
};
