#pragma once

#include <cstdint>

#include "jy/core/Format.h"
#include "jy/core/String.h"
#include "platformlib/records/Property.h"

// A field holding a name and a level, written as the text "name:Level" and in
// binary as the name's bytes, a 0 byte and the level's byte.

namespace PlatformLib {

template <class A, class B>
struct Pair {
  A first{};
  B second{};
  bool operator==(const Pair& other) const { return first == other.first && second == other.second; }
};

// NameKind is a text kind over an owned text, LevelKind an enumeration kind.
template <class NameKind, class LevelKind>
class PairProperty : public Property<Pair<typename NameKind::ValueType, typename LevelKind::ValueType>> {
 public:
  using Name = typename NameKind::ValueType;
  using Level = typename LevelKind::ValueType;
  using Value = Pair<Name, Level>;

  using Property<Value>::Property;
  PairProperty() = default;

  const NameKind& GetNameProperty() const { return mName; }
  const LevelKind& GetLevelProperty() const { return mLevel; }

  Jy::PureString GetSignature() const override { return "Pair"; }

  bool IsValidValue(const Value& value) const override {
    return mName.IsValidValue(value.first) && mLevel.IsValidValue(value.second);
  }
  Jy::String ValueToString(const Value& value) const override {
    Jy::String text;
    text.format("%n:%n", Jy::PureString(value.first), mLevel.ValueToString(value.second));
    return text;
  }
  // The name is the text before the first ':' (all of it when there is
  // none); what follows must be a level name, else the level is 0 and the
  // parse fails.
  bool ParseValue(const Jy::PureString& text, Value& value) const override {
    std::int32_t colon = 0;
    while (colon < text.length && text.data[colon] != ':') ++colon;
    mName.ParseValue(Jy::PureString(text.data, colon), value.first);
    const Jy::PureString level = colon < text.length
                                     ? Jy::PureString(text.data + colon + 1, text.length - colon - 1)
                                     : Jy::PureString("", 0);
    return mLevel.ParseValue(level, value.second);
  }
  // A value entry holds the pair's text; a struct or array entry holds the
  // name and the level name as its first two members.
  bool LoadValue(ConfigPosition position, Value& value) const override {
    const ConfigNode* node = position.GetNode();
    if (node == nullptr) return false;
    if (node->IsValue()) return ParseValue(position.GetValue(), value);
    const ConfigPosition first = position.FirstChild();
    if (!first.IsValid()) return false;
    const ConfigPosition second = first.NextSibling();
    if (!second.IsValid()) return false;
    mName.ParseValue(first.GetValue(), value.first);
    return mLevel.ParseValue(second.GetValue(), value.second);
  }
  std::uint32_t GetValueSize(const Value& value) const override {
    return mName.GetValueSize(value.first) + mLevel.GetValueSize(value.second);
  }
  void WriteValue(WriteBuffer& buffer, const Value& value) const override {
    mName.WriteValue(buffer, value.first);
    mLevel.WriteValue(buffer, value.second);
  }
  bool ReadValue(ReadBuffer& buffer, Value& value) const override {
    mName.ReadValue(buffer, value.first);
    return mLevel.ReadValue(buffer, value.second);
  }
  void HashValue(Hash& hash, const Value& value) const override {
    mName.HashValue(hash, value.first);
    mLevel.HashValue(hash, value.second);
  }

 private:
  NameKind mName;
  LevelKind mLevel;
};

}  // namespace PlatformLib
