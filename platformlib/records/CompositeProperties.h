/*
 * Both array kinds share ArrayPropertyBase, which runs each record operation element by element
 * through one element descriptor, mElement, and writes and reads the element count through a count
 * descriptor, mCount. The RecordDetail overloads let that shared code empty and grow either
 * container, and only the embedded container can refuse to grow. In binary form an array is its
 * count followed by its elements with nothing between them. The two kinds differ in loading from a
 * data source: the growable one walks the source's entries, the embedded one reads N numbered
 * keys.
 */
#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/EmbeddedArray.h"
#include "jy/core/Format.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

// Composite property kinds: a field that is itself a record, a growable array
// of values and an array of at most N values held inside the record.

namespace PlatformLib {

// A nested record of class S; every operation is the record's own.
template <class S>
class ObjectProperty : public Property<S> {
 public:
  using Property<S>::Property;
  ObjectProperty() = default;

  Jy::PureString GetSignature() const override { return "Object"; }
  Jy::String ValueToString(const S& value) const override {
    (void)value;
    return Jy::String("Object");
  }
  // Always a struct entry named "<field>:<registered name>" (":<registered
  // name>" for an array element), the form the record and object loads read
  // back.
  void SaveValue(ConfigFile& file, const Jy::PureString& name, const S& value) const override {
    file.AddStruct(Section::FormatName(name, S::GetDescStatic().name));
    value.SaveToConfig(file, Jy::PureString());
    file.EndStruct();
  }
  bool LoadValue(ConfigPosition position, S& value) const override { return value.LoadFromConfig(position); }
  bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name, S& value) const override {
    (void)name;
    return value.LoadFromDataSource(source);
  }
  std::uint32_t GetValueSize(const S& value) const override { return value.GetDataSize(); }
  void WriteValue(WriteBuffer& buffer, const S& value) const override { value.Write(buffer); }
  bool ReadValue(ReadBuffer& buffer, S& value) const override { return value.Read(buffer); }
  void HashValue(Hash& hash, const S& value) const override { value.AddToHash(hash); }
};

namespace RecordDetail {

// What the array kinds need of their containers.
template <class T>
void ClearAll(Jy::DynamicArray<T>& array) {
  array.removeAll();
}
template <class T, int N>
void ClearAll(Jy::EmbeddedFenceArray<T, N>& array) {
  array.removeAll();
}
// The next element, default-made; null when the container is full.
template <class T>
T* AddDefault(Jy::DynamicArray<T>& array) {
  return &array.add();
}
template <class T, int N>
T* AddDefault(Jy::EmbeddedFenceArray<T, N>& array) {
  // A full embedded array returns null instead of adding: with N of 4 and four elements held, the
  // fifth request gets null and the caller fails.
  if (array.count >= N) return nullptr;
  return &array.add(T());
}

}  // namespace RecordDetail

template <class C, class CountKind, class ElementKind>
class ArrayPropertyBase : public Property<C> {
 public:
  using Element = typename ElementKind::ValueType;
  using Property<C>::Property;
  ArrayPropertyBase() = default;

  const ElementKind& GetElementProperty() const { return mElement; }

  Jy::PureString GetSignature() const override { return "Array"; }
  Jy::String ValueToString(const C& value) const override {
    (void)value;
    return Jy::String("Array");
  }
  void SaveValue(ConfigFile& file, const Jy::PureString& name, const C& value) const override {
    file.AddArray(name);
    // Elements are saved without names, so a record element becomes a struct named ":<registered
    // name>".
    for (const Element& element : value) mElement.SaveValue(file, Jy::PureString(), element);
    file.EndArray();
  }
  bool LoadValue(ConfigPosition position, C& value) const override {
    // The old contents go first, so a missing position leaves an empty array and succeeds; after a
    // failure the array keeps the elements added so far, the failing one included.
    RecordDetail::ClearAll(value);
    if (!position.IsValid()) return true;
    for (ConfigPosition child = position.FirstChild(); child.IsValid(); child = child.NextSibling()) {
      Element* element = RecordDetail::AddDefault(value);
      if (element == nullptr) return false;  // more entries than an embedded array holds
      if (!mElement.LoadValue(child, *element)) return false;
    }
    return true;
  }
  std::uint32_t GetValueSize(const C& value) const override {
    // Four bytes for the count plus each element's size, summed in 64 bits and capped at
    // 0xFFFFFFFF; elements of 3 and 5 bytes give 12.
    std::uint64_t size = 4;
    for (const Element& element : value) size += mElement.GetValueSize(element);
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(size);
  }
  void WriteValue(WriteBuffer& buffer, const C& value) const override {
    // The count precedes the elements so ReadValue can check it before growing the array.
    mCount.BasicWrite(buffer, static_cast<std::uint32_t>(value.count));
    for (const Element& element : value) mElement.WriteValue(buffer, element);
  }
  bool ReadValue(ReadBuffer& buffer, C& value) const override {
    RecordDetail::ClearAll(value);
    // Fewer than four bytes cannot hold the count, so the read fails with the array already
    // emptied.
    if (buffer.GetRemaining() < 4) return false;
    std::uint32_t count = 0;
    mCount.BasicRead(buffer, count);
    // Every element written takes at least one byte: a count beyond the bytes
    // left is damaged data, refused before the array grows.
    if (count > static_cast<std::uint32_t>(buffer.GetRemaining())) return false;
    // Each pass adds a default element and reads into it; a failing element stays in the array, so
    // a failed read leaves a partial array.
    for (std::uint32_t i = 0; i < count; ++i) {
      Element* element = RecordDetail::AddDefault(value);
      if (element == nullptr) return false;  // more than an embedded array holds
      if (!mElement.ReadValue(buffer, *element)) return false;
    }
    return true;
  }
  void HashValue(Hash& hash, const C& value) const override {
    for (const Element& element : value) mElement.HashValue(hash, element);
  }
  // Does nothing here; ArrayProperty overrides it to reserve capacity before a data-source load.
  virtual void Reserve(C& value, std::int32_t count) const {
    (void)value;
    (void)count;
  }

 protected:
  // Used only for the count in the binary form; mElement describes every element.
  CountKind mCount;
  ElementKind mElement;
};

template <class ElementKind>
class ArrayProperty : public ArrayPropertyBase<Jy::DynamicArray<typename ElementKind::ValueType>,
                                               UInt32Property, ElementKind> {
  using Base =
      ArrayPropertyBase<Jy::DynamicArray<typename ElementKind::ValueType>, UInt32Property, ElementKind>;

 public:
  using Container = Jy::DynamicArray<typename ElementKind::ValueType>;
  using Base::Base;
  ArrayProperty() = default;

  void Reserve(Container& value, std::int32_t count) const override {
    // Zero and negative counts reserve nothing.
    if (count > 0) value.reserve(count);
  }
  bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name,
                               Container& value) const override {
    (void)name;
    // Elements are appended to what the array already holds; the source is walked from Begin, one
    // element per entry, advancing with Next.
    source->Begin();
    Reserve(value, source->GetCount());
    // An empty source succeeds with nothing added, before the do-while would add its first
    // element.
    if (source->GetCount() < 1) return true;
    std::int32_t loaded = 0;
    do {
      typename ElementKind::ValueType& element = value.add();
      // The failing element stays in the array.
      if (!this->mElement.LoadValueFromDataSource(source, Jy::PureString(), element)) return false;
      ++loaded;
      source->Next();
    } while (loaded < source->GetCount());
    return true;
  }
};

template <class ElementKind, int N>
class EmbeddedArrayProperty
    : public ArrayPropertyBase<Jy::EmbeddedFenceArray<typename ElementKind::ValueType, N>, UInt32Property,
                               ElementKind> {
  using Base = ArrayPropertyBase<Jy::EmbeddedFenceArray<typename ElementKind::ValueType, N>, UInt32Property,
                                 ElementKind>;

 public:
  using Container = Jy::EmbeddedFenceArray<typename ElementKind::ValueType, N>;
  using Base::Base;
  EmbeddedArrayProperty() = default;

  // Slot i is loaded from the key "<name><i>".
  bool LoadValueFromDataSource(DataSource* source, const Jy::PureString& name,
                               Container& value) const override {
    // The container is emptied and then exactly N slots are added; with name "Slot" and N of 3 the
    // keys are Slot0, Slot1 and Slot2.
    value.removeAll();
    for (std::int32_t i = 0; i < N; ++i) {
      Jy::String key;
      key.format("%n%n", name, i);
      typename ElementKind::ValueType& element = value.add(typename ElementKind::ValueType());
      // A failing slot stops the load, leaving the slots added so far, the failing one included.
      if (!this->mElement.LoadValueFromDataSource(source, key, element)) return false;
    }
    return true;
  }
};

}  // namespace PlatformLib
