/*
 * Tests the value providers for object references, arrays and enumerations. Each provider is
 * checked for text parsing and printing, its saved byte form and loading it back, comparison, and
 * error text on a wrong type or label. The reference tests run twice, on engines built with debug
 * versions 1 and 2. SavedBytes writes one value and returns only the bytes written, so the
 * expected byte lists compare exactly.
 */
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jy/io/InputStream.h"
#include "platformlib/io/DataBuffer.h"
#include "tests/vornix/ScriptTestClasses.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXStreamReader.h"

namespace {

using namespace ScriptTest;
using Bytes = std::vector<std::uint8_t>;

// Copies a string reference into a std::string, using the length stored in the struct.
std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }
Jy::PureString View(const char* s) { return Jy::PureString(s); }

// Writes into a 256-byte buffer and cuts the result at the handler's position, so unused buffer
// bytes never enter the comparison.
template <class P>
Bytes SavedBytes(P& provider, const typename P::ValueType& value) {
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(256));
  DataBufferIOHandler out(buffer);
  provider.SaveValue(out, &value, 44);
  const std::uint8_t* data = buffer->GetData();
  return Bytes(data, data + out.GetPosition());
}

// An engine with a timer t (index 0) and a relay r (index 1).
class References : public ::testing::TestWithParam<std::int32_t> {
 protected:
  // The debug version comes from the test parameter.
  VXEngine engine{10, 10, GetParam()};
  // Members are initialised in order, so t is added before r and their indices are 0 and 1.
  VXTarget* t = engine.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("Table.t"), false);
  VXTarget* r = engine.AddObject("Relay", VXStr::Ref("r"), VXStr::Ref("Table.r"), false);
  VXObjectPVPTimer timers;
};

TEST_P(References, TextNamesTheObjectAndNoneIsNull) {
  EXPECT_TRUE(timers.IsObject());
  // Parsing the short name finds the object; an empty or unknown name gives null without setting
  // an error.
  EXPECT_EQ(*static_cast<Timer* const*>(timers.Parse(&engine, View("t"))), t);
  EXPECT_EQ(*static_cast<Timer* const*>(timers.Parse(&engine, Jy::PureString())), nullptr);
  EXPECT_EQ(*static_cast<Timer* const*>(timers.Parse(&engine, View("nobody"))), nullptr);
  EXPECT_FALSE(timers.HasError());
  Timer* none = nullptr;
  auto* timer = static_cast<Timer*>(t);
  // Printing gives the object's full name, or "None" for null.
  EXPECT_EQ(Text(timers.ToString(&engine, &none)), "None");
  EXPECT_EQ(Text(timers.ToString(&engine, &timer)), "Table.t");
  EXPECT_EQ(Text(timers.GetDefinition(0)), "ObjectSelector(Timer,True)");
}

// Whatever the debug version: the property is used as a timer.
TEST_P(References, AnObjectOfAnotherTypeIsNullOnEveryPath) {
  // Naming a Relay where a Timer is expected gives null and this error text, whether the value
  // comes from text, from a stream or from a load.
  const char* const expected = "Type mismatch !\nExpected type : Timer\nActual type : Relay";
  EXPECT_EQ(*static_cast<Timer* const*>(timers.Parse(&engine, View("r"))), nullptr);
  EXPECT_EQ(Text(timers.GetErrorText()), expected);
  timers.ResetError();

  // The bytes 1, 0 are index 1 read little-endian, which is the relay r.
  const Bytes index = {1, 0};
  Jy::MemoryInputStream stream(index.data(), 2);
  VXStreamReader reader(stream);
  // The value starts at t, so a null result shows the mismatch overwrote it.
  Timer* fromSkeleton = static_cast<Timer*>(t);
  timers.Parse(&engine, reader, &fromSkeleton);
  EXPECT_EQ(fromSkeleton, nullptr);
  EXPECT_TRUE(timers.HasError());
  timers.ResetError();

  DataBufferIOHandler in = DataBufferIOHandler::ForReading(index.data(), 2);
  Timer* loaded = static_cast<Timer*>(t);
  timers.LoadValue(&engine, in, &loaded, 44);
  EXPECT_EQ(loaded, nullptr);
  EXPECT_EQ(Text(timers.GetErrorText()), expected);
}

TEST_P(References, SavedAsTheObjectIndexWithFFFFForNull) {
  auto* timer = static_cast<Timer*>(t);
  // An object is saved as its two-byte little-endian index, and null as 0xFF 0xFF.
  EXPECT_EQ(SavedBytes(timers, timer), (Bytes{0, 0}));
  EXPECT_EQ(SavedBytes(timers, nullptr), (Bytes{0xFF, 0xFF}));
  // Index 0 loads t, FFFF loads null, and index 9 matches no object so it loads null. Fewer than
  // two bytes also load null and mark the read short.
  const std::vector<std::pair<Bytes, Timer*>> loads = {
      {{0, 0}, timer}, {{0xFF, 0xFF}, nullptr}, {{9, 0}, nullptr}, {{0}, nullptr}, {{}, nullptr}};
  for (const auto& [bytes, expected] : loads) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Timer* value = timer;
    // Each value starts at the opposite of its expected result, so every case proves the load
    // actually wrote.
    if (expected == timer) value = nullptr;
    timers.LoadValue(&engine, in, &value, 44);
    EXPECT_EQ(value, expected) << bytes.size();
    EXPECT_EQ(in.WasShort(), bytes.size() < 2) << bytes.size();
  }
}

INSTANTIATE_TEST_SUITE_P(DebugVersions, References, ::testing::Values(1, 2));

TEST(ObjectReferences, CompareOrdersByNameWithNullLast) {
  VXEngine engine(10, 10, 1);
  VXTarget* a = engine.AddObject("Timer", VXStr::Ref("a"), VXStr::Ref("Alpha"), false);
  VXTarget* b = engine.AddObject("Relay", VXStr::Ref("b"), VXStr::Ref("Beta"), false);
  VXObjectPVPVXTarget any;
  const std::vector<std::pair<std::pair<VXTarget*, VXTarget*>, std::int32_t>> cases = {
      {{a, a}, 0}, {{nullptr, nullptr}, 0}, {{nullptr, a}, 1}, {{a, nullptr}, -1}, {{a, b}, -1}, {{b, a}, 1}};
  for (const auto& [pair, expected] : cases) EXPECT_EQ(any.Compare(&pair.first, &pair.second), expected);
  // Any object is a VXTarget.
  EXPECT_EQ(*static_cast<VXTarget* const*>(any.Parse(&engine, View("b"))), b);
}

// --- arrays ----------------------------------------------------------------------

TEST(Arrays, TextWithOrWithoutBracesGivesTheElements) {
  VXEngine engine(10, 10, 1);
  VXInt64ArrayPVP ints;
  // Braces and spaces are optional when parsing and empty text gives no elements; printing always
  // adds braces and separates elements with ", ".
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"1, 2, 3", "{1, 2, 3}"}, {"{ 1 , 2 , 3 }", "{1, 2, 3}"}, {"{ }", "{}"}, {"7", "{7}"}, {"", "{}"}};
  for (const auto& [text, printed] : cases) {
    const auto* value = static_cast<const Jy::DynamicArray<std::int64_t>*>(ints.Parse(&engine, View(text)));
    EXPECT_EQ(Text(ints.ToString(&engine, value)), printed) << text;
  }
  // A null string parses to zero elements.
  EXPECT_EQ(static_cast<const Jy::DynamicArray<std::int64_t>*>(ints.Parse(&engine, Jy::PureString()))->count,
            0);
  EXPECT_EQ(Text(ints.GetSignature()), "[s64]");
  EXPECT_EQ(Text(ints.GetDefinition(0)), "s64[]");
  EXPECT_EQ(Text(VXFloatArrayPVP().GetSignature()), "[float]");
}

TEST(Arrays, ObjectArraysPrintNamesAndNone) {
  VXEngine engine(10, 10, 1);
  engine.AddObject("Timer", VXStr::Ref("t"), VXStr::Ref("Table.t"), false);
  VXTargetArrayPVP objects;
  const auto* value =
      static_cast<const Jy::DynamicArray<VXTarget*>*>(objects.Parse(&engine, View("t, None, nobody")));
  // An unknown name and None both become null and print as "None".
  EXPECT_EQ(Text(objects.ToString(&engine, value)), "{Table.t, None, None}");
}

TEST(Arrays, SaveCountThenElementsAndLoadReplaces) {
  VXEngine engine(10, 10, 1);
  VXIntArrayPVP ints;
  Jy::DynamicArray<std::int32_t> three;
  three.add(1);
  three.add(2);
  three.add(-1);
  const Bytes bytes = SavedBytes(ints, three);
  // The count is saved in 2 bytes and each element in 4 little-endian bytes, so -1 becomes FF FF
  // FF FF.
  EXPECT_EQ(bytes, (Bytes{3, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  Jy::DynamicArray<std::int32_t> loaded;
  loaded.add(9);
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // The preloaded 9 is replaced rather than kept, giving exactly 3 elements.
  ints.LoadValue(&engine, in, &loaded, 44);
  ASSERT_EQ(loaded.count, 3);
  EXPECT_EQ(loaded[2], -1);
  EXPECT_FALSE(in.WasShort());
  EXPECT_EQ(ints.Compare(&three, &loaded), 0);
  loaded.removeAt(2);
  EXPECT_EQ(ints.Compare(&three, &loaded), -1);  // b's count minus a's
  loaded.add(5);
  // The counts are now equal, the third elements are -1 and 5, and the result is 1.
  EXPECT_EQ(ints.Compare(&three, &loaded), 1);
}

TEST(Arrays, LoadsTakeNoMoreThanTheBytesHold) {
  VXEngine engine(10, 10, 1);
  VXIntArrayPVP ints;
  // The count is read as signed 16 bits: FF FF is -1 and loads nothing, while FF 7F announces
  // 32767 but only the one complete element is kept. Every case except the two-byte zero count
  // marks the read short.
  const std::vector<std::pair<Bytes, std::int32_t>> cases = {
      {{0xFF, 0xFF, 1, 0, 0, 0}, 0},     // a negative count
      {{0xFF, 0x7F, 1, 0, 0, 0}, 1},     // 32767 announced, one there
      {{0xFF, 0x7F, 1, 0, 0, 0, 2}, 1},  // and a byte that is no element
      {{0, 0}, 0},
      {{}, 0},
  };
  for (const auto& [bytes, count] : cases) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    Jy::DynamicArray<std::int32_t> value;
    value.add(4);
    ints.LoadValue(&engine, in, &value, 44);
    EXPECT_EQ(value.count, count) << bytes.size();
    EXPECT_EQ(in.WasShort(), bytes.size() != 2) << bytes.size();
  }
}

// --- enumerations --------------------------------------------------------------

TEST(Enumerations, LabelsParseAndPrintQuoted) {
  VXEngine engine(10, 10, 1);
  VXQueueTypePVP queue;
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"QUEUE", "\"QUEUE\""}, {"STACK", "\"STACK\""}, {"queue", "None"}, {"", "None"}};
  for (const auto& [text, printed] : cases) {
    const void* value = queue.Parse(&engine, View(text));
    EXPECT_EQ(Text(queue.ToString(&engine, value)), printed) << text;
  }
  // QUEUE parses to 1, its place in the list; STACK, at place 0, is also the default.
  EXPECT_EQ(*static_cast<const std::int32_t*>(queue.Parse(&engine, View("QUEUE"))), 1);
  EXPECT_FALSE(queue.HasError());
  queue.Parse(&engine, View("queue"));
  EXPECT_EQ(Text(queue.GetErrorText()),
            "Invalid enum value : queue\nEnum definition:\nStringListProvider([\"STACK\", \"QUEUE\"])");
  EXPECT_EQ(*static_cast<const std::int32_t*>(queue.GetDefaultValue()), 0);
  // Only the start of this long definition is compared.
  EXPECT_EQ(Text(VXGameModeMultiSwitchModePVP().GetDefinition(0)).substr(0, 33),
            "StringListProvider([\"RUN_next\", \"");
}

TEST(Enumerations, StoredAsTheEntryIndexAndCheckedOnTheWayIn) {
  VXEngine engine(10, 10, 1);
  VXGameModeMultiSwitchModePVP modes;
  const std::int32_t eleven = 11;
  // An enumeration is saved as one byte; 40, which lies beyond the entries, is saved as 255.
  EXPECT_EQ(SavedBytes(modes, eleven), (Bytes{11}));
  EXPECT_EQ(SavedBytes(modes, 40), (Bytes{255}));
  const std::vector<std::pair<Bytes, std::int32_t>> cases = {
      {{11}, 11}, {{12}, INT32_MIN}, {{255}, INT32_MIN}, {{}, 0}};
  for (const auto& [bytes, expected] : cases) {
    modes.ResetError();
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::int32_t value = 5;
    modes.LoadValue(&engine, in, &value, 44);
    EXPECT_EQ(value, expected);
    EXPECT_EQ(modes.HasError(), expected == INT32_MIN);
    if (!bytes.empty()) {
      // Parsing the same single byte through the stream reader gives the same result as the load.
      Jy::MemoryInputStream stream(bytes.data(), 1);
      VXStreamReader reader(stream);
      value = 5;
      modes.Parse(&engine, reader, &value);
      EXPECT_EQ(value, expected);
    }
  }
}

TEST(Enumerations, CompareIsTheDifferenceOfEntryIndexes) {
  VXGameModeMultiSwitchModePVP modes;
  const std::vector<std::pair<std::pair<std::int32_t, std::int32_t>, std::int32_t>> cases = {
      {{1, 3}, 2}, {{3, 1}, -2}, {{4, 4}, 0}, {{INT32_MIN, 0}, 1}};
  for (const auto& [pair, expected] : cases) EXPECT_EQ(modes.Compare(&pair.first, &pair.second), expected);
}

// --- registration ----------------------------------------------------------------

class Lone : public VXTargetClass<Lone, VXTarget> {
 public:
  // Lone declares nothing but its type name.
  static void DescribeType(VXTypeBuilder<Lone>& type) { type.Name("Lone"); }
};
VX_DEFINE_TYPE_REGISTRATION(RegisterLone, Lone)

TEST(Registration, ALibraryFunctionRegistersItsClassesOnce) {
  VXTargetDesc* desc = nullptr;
  std::int32_t size = 0;
  // Before its registration function runs, the type cannot be found.
  EXPECT_FALSE(VXTarget::FindType(View("Lone"), desc, size));
  const std::int32_t before = VXTypeInitializer::Get().GetCount();
  RegisterLone();
  // Calling the registration function twice adds the type only once.
  RegisterLone();
  EXPECT_EQ(VXTypeInitializer::Get().GetCount(), before + 1);
  VXEngine engine(10, 10, 1);
  // Once registered, the type can be created by name.
  EXPECT_NE(engine.AddObject("Lone", VXStr::Ref("l"), VXStr::Ref("l"), false), nullptr);
}

}  // namespace
