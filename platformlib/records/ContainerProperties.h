#pragma once

#include <cstdint>
#include <type_traits>

#include "platformlib/core/HashMap.h"
#include "platformlib/core/PLock.h"
#include "platformlib/core/Queue.h"
#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/Property.h"

// A keyed collection and an ordered backlog as record fields. Both run every
// record operation over their entries through anonymous descriptors of the
// inner kinds: a count (u32, big-endian), then the entries with nothing
// between them.

namespace PlatformLib {

namespace RecordDetail {

template <class Kind>
struct IsObjectKind : std::false_type {};
template <class S>
struct IsObjectKind<ObjectProperty<S>> : std::true_type {};

// Every entry of a map or queue takes at least one byte: a count beyond the
// bytes left cannot be real, and is refused before anything grows.
inline bool CountFits(std::int32_t count, const ReadBuffer& buffer) { return count <= buffer.GetRemaining(); }

}  // namespace RecordDetail

template <class KeyKind, class ValueKind>
class HashMapProperty : public Property<HashMap<typename KeyKind::ValueType, typename ValueKind::ValueType>> {
 public:
  using Key = typename KeyKind::ValueType;
  using Mapped = typename ValueKind::ValueType;
  using Map = HashMap<Key, Mapped>;
  static constexpr bool kRecordValues = RecordDetail::IsObjectKind<ValueKind>::value;

  using Property<Map>::Property;
  HashMapProperty() = default;

  const KeyKind& GetKeyProperty() const { return mKey; }
  const ValueKind& GetValueProperty() const { return mValue; }

  Jy::PureString GetSignature() const override { return "HashMap"; }
  Jy::String ValueToString(const Map& value) const override {
    (void)value;
    return Jy::String("HashMap");
  }
  // Only an absent name loads (as the empty default): a map has no one-line
  // text to parse.
  bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name, Map& value) const override {
    if (!source->IsNull(name)) return false;
    value = this->GetDefault();
    return true;
  }

  std::uint32_t GetValueSize(const Map& value) const override {
    std::uint64_t size = 4;
    for (typename Map::Iterator it(value); it.IsValid(); it.Next()) {
      size += mKey.GetValueSize(it.GetKey());
      size += mValue.GetValueSize(it.GetValue());
    }
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  }
  void WriteValue(WriteBuffer& buffer, const Map& value) const override {
    buffer.WriteUInt32(value.GetSize());
    for (typename Map::Iterator it(value); it.IsValid(); it.Next()) {
      mKey.WriteValue(buffer, it.GetKey());
      mValue.WriteValue(buffer, it.GetValue());
    }
  }
  // A stored key that repeats is inserted again, as the writer had it. After
  // a failure the map holds the entries read so far.
  bool ReadValue(ReadBuffer& buffer, Map& value) const override {
    if (buffer.GetRemaining() < 4) return false;
    const std::int32_t count = static_cast<std::int32_t>(buffer.ReadUInt32());
    value.Init(32);
    if (!RecordDetail::CountFits(count, buffer)) return false;
    // One scratch entry for the whole read: a value field the data does not
    // hold keeps the previous entry's content.
    Key key{};
    Mapped mapped{};
    for (std::int32_t i = 0; i < count; ++i) {
      // A text read at the end of the data would give a null text without
      // failing; an entry that is not there is damaged data.
      if (buffer.GetRemaining() < 1 || !mKey.ReadValue(buffer, key)) return false;
      if (buffer.GetRemaining() < 1 || !mValue.ReadValue(buffer, mapped)) return false;
      value.InsertElement(key) = mapped;
    }
    return true;
  }
  void HashValue(Hash& hash, const Map& value) const override {
    for (typename Map::Iterator it(value); it.IsValid(); it.Next()) {
      mKey.HashValue(hash, it.GetKey());
      mValue.HashValue(hash, it.GetValue());
    }
  }

  // Number and text values: one line per entry, named by the key's text.
  // Record values: an "Item" struct per entry holding "Key" and the record.
  void SaveValue(ConfigFile& file, const Jy::PureString& name, const Map& value) const override {
    file.AddArray(name);
    for (typename Map::Iterator it(value); it.IsValid(); it.Next()) {
      if constexpr (kRecordValues) {
        file.AddStruct("Item");
        mKey.SaveValue(file, "Key", it.GetKey());
        mValue.SaveValue(file, "Value", it.GetValue());
        file.EndStruct();
      } else {
        file.AddValue(mKey.ValueToString(it.GetKey()), mValue.ValueToString(it.GetValue()));
      }
    }
    file.EndArray();
  }
  bool LoadValue(ConfigPosition position, Map& value) const override {
    value.Init(32);
    if (!position.IsValid()) return true;
    Mapped scratch{};
    for (ConfigPosition child = position.FirstChild(); child.IsValid(); child = child.NextSibling()) {
      Key key{};
      if (child.GetNode()->IsValue()) {
        if constexpr (kRecordValues) {
          return false;
        } else {
          if (!mKey.ParseValue(child.GetName(), key)) return false;
          Mapped mapped{};
          if (!mValue.ParseValue(child.GetValue(), mapped)) return false;
          value.InsertElement(key) = mapped;
        }
        continue;
      }
      // An entry struct: the key's text first, the value after it.
      const ConfigPosition first = child.FirstChild();
      if (!first.IsValid()) return false;
      const ConfigPosition second = first.NextSibling();
      if (!second.IsValid()) return false;
      if (!mKey.ParseValue(first.GetValue(), key)) return false;
      if constexpr (kRecordValues) {
        if (!mValue.LoadValue(second, scratch)) return false;
        value.InsertElement(key) = scratch;
      } else {
        Mapped mapped{};
        if (!mValue.ParseValue(second.GetValue(), mapped)) return false;
        value.InsertElement(key) = mapped;
      }
    }
    return true;
  }

 private:
  KeyKind mKey;
  ValueKind mValue;
};

template <class ElementKind, class L>
class QueuePropertyBase : public Property<QueueBase<typename ElementKind::ValueType, L>> {
 public:
  using Element = typename ElementKind::ValueType;
  using Container = QueueBase<Element, L>;
  static constexpr std::uint32_t kDefaultCapacity = 16;

  using Property<Container>::Property;
  QueuePropertyBase() = default;

  const ElementKind& GetElementProperty() const { return mElement; }

  Jy::PureString GetSignature() const override { return "Queue"; }
  Jy::String ValueToString(const Container& value) const override {
    (void)value;
    return Jy::String("Queue");
  }
  // A queue is not assignable: the default (empty) value is restored by
  // emptying it, unless the record routes the reset through its setter.
  void ResetToDefault(Section* record) const override {
    if (this->GetSetter().IsEmpty()) {
      Clear(*static_cast<Container*>(this->ValueIn(record)));
    } else {
      this->GetSetter()._Call(record, this->GetDefaultValue());
    }
  }
  bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name,
                               Container& value) const override {
    if (!source->IsNull(name)) return false;
    Clear(value);
    return true;
  }

  std::uint32_t GetValueSize(const Container& value) const override {
    std::uint64_t size = 4;
    value.ForEachNoLock([&](const Element& element) { size += mElement.GetValueSize(element); });
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  }
  void WriteValue(WriteBuffer& buffer, const Container& value) const override {
    buffer.WriteUInt32(static_cast<std::uint32_t>(value.GetCount()));
    value.ForEachNoLock([&](const Element& element) { mElement.WriteValue(buffer, element); });
  }
  bool ReadValue(ReadBuffer& buffer, Container& value) const override {
    Clear(value);
    if (buffer.GetRemaining() < 4) return false;
    const std::int32_t count = static_cast<std::int32_t>(buffer.ReadUInt32());
    if (!RecordDetail::CountFits(count, buffer)) return false;
    Element scratch{};
    for (std::int32_t i = 0; i < count; ++i) {
      if (buffer.GetRemaining() < 1 || !mElement.ReadValue(buffer, scratch)) return false;
      value.Push(scratch);
    }
    return true;
  }
  void HashValue(Hash& hash, const Container& value) const override {
    value.ForEachNoLock([&](const Element& element) { mElement.HashValue(hash, element); });
  }
  // Each element as the array kinds write theirs: a record element is a
  // struct named ":<registered name>", the form the load reads back.
  void SaveValue(ConfigFile& file, const Jy::PureString& name, const Container& value) const override {
    file.AddArray(name);
    value.ForEachNoLock([&](const Element& element) { mElement.SaveValue(file, Jy::PureString(), element); });
    file.EndArray();
  }
  // The element that fails stays in the queue.
  bool LoadValue(ConfigPosition position, Container& value) const override {
    Clear(value);
    if (!position.IsValid()) return true;
    for (ConfigPosition child = position.FirstChild(); child.IsValid(); child = child.NextSibling()) {
      Element element{};
      const bool loaded = mElement.LoadValue(child, element);
      value.Push(element);
      if (!loaded) return false;
    }
    return true;
  }

 protected:
  static void Clear(Container& value) {
    value.Create(value.GetCapacity() > 0 ? value.GetCapacity() : kDefaultCapacity);
  }

  ElementKind mElement;
};

template <class ElementKind>
class QueueProperty : public QueuePropertyBase<ElementKind, NoLock> {
 public:
  using QueuePropertyBase<ElementKind, NoLock>::QueuePropertyBase;
  QueueProperty() = default;
};

}  // namespace PlatformLib
