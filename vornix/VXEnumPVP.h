#pragma once

#include <cstdint>
#include <cstring>

#include "jy/core/String.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXBlockAllocator.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXStreamReader.h"

// The provider of a property chosen from a fixed list of labelled values.
// A list type offers kCount, GetLabel(index), GetValue(index) and Invalid().
// Text is the quoted label; binary skeletons and saved state store the entry
// index in one byte. A stored index past the list reads as the invalid value
// and leaves an error record.
template <class List, class T>
class VXEnumPVP : public VXPropertyValueProvider<T> {
 public:
  static constexpr std::int32_t kDefinitionCapacity = 2048;
  static constexpr std::uint8_t kNoEntry = 255;

  VXEnumPVP() {
    this->m_DefaultValue = List::GetValue(0);
    this->m_InvalidValue = List::Invalid();
    this->m_ParseBuffer = this->m_DefaultValue;
    Definition().length = 0;
  }

  // StringListProvider(["A", "B"]), built on first request.
  VXStr GetDefinition(std::int32_t) override {
    Jy::EmbeddedString<kDefinitionCapacity>& text = Definition();
    if (text.length == 0) {
      Jy::String built("StringListProvider([");
      for (std::uint32_t i = 0; i < List::kCount; ++i) {
        if (i > 0) built += ", ";
        built += "\"";
        built += List::GetLabel(i).view();
        built += "\"";
      }
      built += "])";
      text.format("%n", built);
    }
    return VXStr::Ref(text);
  }
  VXStr GetSignature() override { return VXStr::Ref(List::kSignature); }

  std::int32_t FindLabel(const Jy::PureString& text) const {
    if (text.data == nullptr) return -1;
    for (std::uint32_t i = 0; i < List::kCount; ++i) {
      const VXStr label = List::GetLabel(i);
      if (label.length == text.length &&
          std::memcmp(label.data, text.data, static_cast<std::size_t>(text.length)) == 0) {
        return static_cast<std::int32_t>(i);
      }
    }
    return -1;
  }
  std::int32_t FindValue(const T& value) const {
    for (std::uint32_t i = 0; i < List::kCount; ++i) {
      if (VXValueEquals(List::GetValue(i), value)) return static_cast<std::int32_t>(i);
    }
    return -1;
  }

  // A value in no entry (the invalid one included) prints "None".
  VXStr ToStringValue(VXEngine* engine, const T& value) override {
    const std::int32_t entry = FindValue(value);
    if (VXValueEquals(value, this->m_InvalidValue) || entry < 0) return VXStr::Ref("None");
    const VXStr label = List::GetLabel(static_cast<std::uint32_t>(entry));
    Jy::String text;
    text.format("\"%n\"", label);
    return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
  }
  T ParseValue(VXEngine* engine, const Jy::PureString& text) override {
    this->ResetError();
    const std::int32_t entry = FindLabel(text);
    if (entry >= 0) return List::GetValue(static_cast<std::uint32_t>(entry));
    Jy::String message;
    message.format("Invalid enum value : %n\nEnum definition:\n%n", VXStr::Ref(text), GetDefinition(0));
    this->SetErrorText(engine, message);
    return this->m_InvalidValue;
  }
  void ParseStream(VXEngine* engine, VXStreamReader& reader, T& value) override {
    std::uint8_t entry = 0;
    reader.Read(entry);
    value = Entry(engine, entry);
  }
  void SaveTyped(DataBufferIOHandler& handler, const T& value, std::uint32_t) override {
    const std::int32_t entry = FindValue(value);
    handler.WriteByte(entry < 0 ? kNoEntry : static_cast<std::uint8_t>(entry));
  }
  void LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, T& value, std::uint32_t) override {
    value = Entry(engine, handler.ReadByte());
  }
  // b's entry index minus a's, -1 for a value in no entry.
  std::int32_t CompareValues(const T& a, const T& b) override { return FindValue(b) - FindValue(a); }

 private:
  static Jy::EmbeddedString<kDefinitionCapacity>& Definition() {
    static Jy::EmbeddedString<kDefinitionCapacity> text;
    return text;
  }
  T Entry(VXEngine* engine, std::uint8_t entry) {
    if (entry < List::kCount) return List::GetValue(entry);
    Jy::String message;
    message.format("Invalid enum index : %n", static_cast<std::int32_t>(entry));
    this->SetErrorText(engine, message);
    return this->m_InvalidValue;
  }
};

// Lists whose values are their indices.
struct VXIndexList {
  static std::int32_t GetValue(std::uint32_t index) { return static_cast<std::int32_t>(index); }
  static std::int32_t Invalid() { return INT32_MIN; }
  static constexpr const char* kSignature = "int";
};

// The order in which a call queue serves its calls.
struct VXQueueTypeList : VXIndexList {
  static constexpr std::uint32_t kCount = 2;
  static VXStr GetLabel(std::uint32_t index);
};

class VXResourceOwnerBase;

// When a multi-switch moves on from one of its modes.
struct GameModeMultiSwitchModeList : VXIndexList {
  static constexpr std::uint32_t kCount = 12;
  static VXStr GetLabel(std::uint32_t index);
  // Whether the mode's condition holds for the owner (defined with the
  // switches).
  static bool GetControlRun(std::int32_t value, VXResourceOwnerBase* owner);
};

using VXQueueTypePVP = VXEnumPVP<VXQueueTypeList, std::int32_t>;
using VXGameModeMultiSwitchModePVP = VXEnumPVP<GameModeMultiSwitchModeList, std::int32_t>;
