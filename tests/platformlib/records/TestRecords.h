/*
 * Declares record classes that all follow one pattern. The constructor takes an optional section
 * name and a reset flag, applies the described defaults through Reset when the flag is set, and
 * then calls Initialize. A static Describe fills the SectionDesc with the registered name, a
 * version and one property per field, each bound to its member by offset; the order of the
 * AddProperty calls is the order of the binary form. ChildRecord is nested in the larger classes
 * as an object, array, queue and map element.
 */
#pragma once

#include "platformlib/records/CompositeProperties.h"
#include "platformlib/records/ContainerProperties.h"
#include "platformlib/records/EnumProperty.h"
#include "platformlib/records/LoggerSection.h"
#include "platformlib/records/PairProperty.h"
#include "platformlib/records/ScalarProperties.h"
#include "platformlib/records/Section.h"

// Small record classes the record tests, the section fuzz target and the
// section benchmark share.

namespace RecordTest {

using namespace PlatformLib;

// One unsigned field.
class OneRecord : public SectionClass<OneRecord> {
 public:
  // With reset false, the member initializers are kept instead of the described defaults.
  explicit OneRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true) : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  // Binary form: version byte 1, then Value as four big-endian bytes, five bytes in all.
  static void Describe(SectionDesc& desc) {
    desc.name = "OneRecord";
    desc.version = 1;
    desc.AddProperty<UInt32Property>("Value", PL_MEMBER_OFFSET(OneRecord, value));
  }
  std::uint32_t value = 0;
};

// A nested record: two fields, one with a default.
class ChildRecord : public SectionClass<ChildRecord> {
 public:
  explicit ChildRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "ChildRecord";
    desc.version = 1;
    // Reset sets Id to -1, so a default-built child, or one loaded without Id, reports -1.
    desc.AddProperty<Int32Property>("Id", PL_MEMBER_OFFSET(ChildRecord, id)).SetDefault(-1);
    // Label uses a 2-byte length: an empty label is 0,0 and "z" is 0,1,'z'.
    desc.AddProperty<StringProperty2L>("Label", PL_MEMBER_OFFSET(ChildRecord, label));
  }
  std::int32_t id = 0;
  Jy::String label;
};

// A field of every kind.
class EveryKindRecord : public SectionClass<EveryKindRecord> {
 public:
  explicit EveryKindRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    // The registered name EveryKind differs from the class name; config entry names use this name,
    // as in "Sample:EveryKind".
    desc.name = "EveryKind";
    desc.version = 1;
    desc.AddProperty<Int8Property>("I8", PL_MEMBER_OFFSET(EveryKindRecord, i8));
    desc.AddProperty<UInt8Property>("U8", PL_MEMBER_OFFSET(EveryKindRecord, u8));
    desc.AddProperty<UInt16Property>("U16", PL_MEMBER_OFFSET(EveryKindRecord, u16));
    desc.AddProperty<UInt16LEProperty>("U16L", PL_MEMBER_OFFSET(EveryKindRecord, u16l));
    desc.AddProperty<Int32Property>("I32", PL_MEMBER_OFFSET(EveryKindRecord, i32));
    desc.AddProperty<UInt32Property>("U32", PL_MEMBER_OFFSET(EveryKindRecord, u32));
    desc.AddProperty<UInt32LEProperty>("U32L", PL_MEMBER_OFFSET(EveryKindRecord, u32l));
    desc.AddProperty<Int64Property>("I64", PL_MEMBER_OFFSET(EveryKindRecord, i64));
    desc.AddProperty<UInt64Property>("U64", PL_MEMBER_OFFSET(EveryKindRecord, u64));
    desc.AddProperty<UInt64LEProperty>("U64L", PL_MEMBER_OFFSET(EveryKindRecord, u64l));
    desc.AddProperty<Float32Property>("F32", PL_MEMBER_OFFSET(EveryKindRecord, f32));
    desc.AddProperty<BoolProperty>("Flag", PL_MEMBER_OFFSET(EveryKindRecord, flag));
    desc.AddProperty<StringProperty>("Str", PL_MEMBER_OFFSET(EveryKindRecord, str));
    desc.AddProperty<StringProperty2L>("Str2", PL_MEMBER_OFFSET(EveryKindRecord, str2));
    desc.AddProperty<ConstStringProperty>("CStr", PL_MEMBER_OFFSET(EveryKindRecord, cstr));
    desc.AddProperty<ConstStringProperty1L>("CStr1", PL_MEMBER_OFFSET(EveryKindRecord, cstr1));
    desc.AddProperty<ConstStringProperty2L>("CStr2", PL_MEMBER_OFFSET(EveryKindRecord, cstr2));
    desc.AddProperty<DateTimeProperty>("When", PL_MEMBER_OFFSET(EveryKindRecord, when));
    desc.AddProperty<DataProperty>("Data", PL_MEMBER_OFFSET(EveryKindRecord, data));
    desc.AddProperty<StaticDataProperty>("SData", PL_MEMBER_OFFSET(EveryKindRecord, sdata));
    desc.AddProperty<WriteBufferProperty>("WBuf", PL_MEMBER_OFFSET(EveryKindRecord, wbuf));
    desc.AddProperty<ObjectProperty<ChildRecord>>("Child", PL_MEMBER_OFFSET(EveryKindRecord, child));
    // Each Children element carries its own version byte, so an element newer than ChildRecord
    // fails the array read.
    desc.AddProperty<ArrayProperty<Int8Property>>("Order", PL_MEMBER_OFFSET(EveryKindRecord, order));
    desc.AddProperty<ArrayProperty<ObjectProperty<ChildRecord>>>("Children",
                                                                 PL_MEMBER_OFFSET(EveryKindRecord, children));
    // Embedded arrays hold at most 8 (Ints) and 4 (Strs, Views) elements, and a binary or config
    // input with more fails to load.
    desc.AddProperty<EmbeddedArrayProperty<Int64Property, 8>>("Ints",
                                                              PL_MEMBER_OFFSET(EveryKindRecord, ints));
    desc.AddProperty<EmbeddedArrayProperty<StringProperty2L, 4>>("Strs",
                                                                 PL_MEMBER_OFFSET(EveryKindRecord, strs));
    desc.AddProperty<EmbeddedArrayProperty<ConstStringProperty2L, 4>>(
        "Views", PL_MEMBER_OFFSET(EveryKindRecord, views));
  }
  std::int8_t i8 = 0;
  std::uint8_t u8 = 0;
  std::uint16_t u16 = 0;
  std::uint16_t u16l = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::uint32_t u32l = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  std::uint64_t u64l = 0;
  float f32 = 0;
  bool flag = false;
  Jy::String str;
  Jy::String str2;
  Jy::ConstString cstr;
  Jy::ConstString cstr1;
  Jy::ConstString cstr2;
  DateTime when;
  RCOReference<DataBuffer> data;
  RCOReference<DataBuffer> sdata;
  RCOReference<WriteBuffer> wbuf;
  ChildRecord child;
  Jy::DynamicArray<std::int8_t> order;
  Jy::DynamicArray<ChildRecord> children;
  Jy::EmbeddedFenceArray<std::int64_t, 8> ints;
  Jy::EmbeddedFenceArray<Jy::String, 4> strs;
  Jy::EmbeddedFenceArray<Jy::ConstString, 4> views;
};

// Keyed collections, a backlog, a named value and named pairs.
class CollectionRecord : public SectionClass<CollectionRecord> {
 public:
  explicit CollectionRecord(const Jy::PureString& name = Jy::PureString(), bool reset = true)
      : SectionClass(name) {
    if (reset) Reset();
    Initialize();
  }
  static void Describe(SectionDesc& desc) {
    desc.name = "CollectionRecord";
    desc.version = 1;
    // The three maps cover text keys and values, number keys and values, and number keys with
    // nested ChildRecord values.
    desc.AddProperty<HashMapProperty<ConstStringProperty, ConstStringProperty>>(
        "Texts", PL_MEMBER_OFFSET(CollectionRecord, texts));
    desc.AddProperty<HashMapProperty<UInt32LEProperty, UInt32LEProperty>>(
        "Numbers", PL_MEMBER_OFFSET(CollectionRecord, numbers));
    desc.AddProperty<HashMapProperty<UInt64LEProperty, ObjectProperty<ChildRecord>>>(
        "Users", PL_MEMBER_OFFSET(CollectionRecord, users));
    desc.AddProperty<QueueProperty<ObjectProperty<ChildRecord>>>("Backlog",
                                                                 PL_MEMBER_OFFSET(CollectionRecord, backlog));
    // Reset sets detail to medium, overriding the off value it is initialized with.
    desc.AddProperty<EnumProperty<EnumeLogChanelLevel>>("Detail", PL_MEMBER_OFFSET(CollectionRecord, detail))
        .SetDefault(eLogChanelLevelMedium);
    desc.AddProperty<ArrayProperty<LogChannelProperty>>("Channels",
                                                        PL_MEMBER_OFFSET(CollectionRecord, channels));
  }
  HashMap<Jy::ConstString, Jy::ConstString> texts;
  HashMap<std::uint32_t, std::uint32_t> numbers;
  HashMap<std::uint64_t, ChildRecord> users;
  Queue<ChildRecord> backlog;
  eLogChanelLevel detail = eLogChanelLevelOff;
  LogChannelList channels;
};

}  // namespace RecordTest
