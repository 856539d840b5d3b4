// Array values in text, as a table skeleton's property lines give them and
// as the program prints them: braces and commas delimit the elements, and
// every array kind reads back what it prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "vornix/BookingValue.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Tasks.h"

namespace {

std::string Text(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

// The array the provider reads from the text, printed again, with "!" at
// the end when an element did not parse.
template <class P>
std::string Reads(P& provider, VXEngine& engine, const char* text) {
  provider.ResetError();
  const auto* value =
      static_cast<const typename P::ValueType*>(provider.Parse(&engine, Jy::PureString(text)));
  return Text(provider.ToString(&engine, value)) + (provider.HasError() ? "!" : "");
}

class ArrayTexts : public ::testing::Test {
 protected:
  // Objects whose names are their short IDs, so that printed names read back.
  VXTarget* Add(const char* type, const char* name) {
    return engine.AddObject(type, VXStr::Ref(name), VXStr::Ref(name), false);
  }
  // The types are set up when the engine is made.
  bool registered = (RegisterStockTypes(), true);
  VXEngine engine{100, 100, 1};
};

TEST_F(ArrayTexts, BracesAndCommasDelimitTheElements) {
  ASSERT_NE(Add("Timer", "a"), nullptr);
  ASSERT_NE(Add("Timer", "b"), nullptr);
  struct Case {
    const char* text;
    const char* ints;
    const char* floats;
    const char* objects;
  };
  const Case cases[] = {
      // The braces against the first and last element read like the others.
      {"{3, 5}", "{3, 5}", "{3.000, 5.000}", "{None, None}"},
      {"{3,5}", "{3, 5}", "{3.000, 5.000}", "{None, None}"},
      {"{ 3 , 5 }", "{3, 5}", "{3.000, 5.000}", "{None, None}"},
      {"3, 5", "{3, 5}", "{3.000, 5.000}", "{None, None}"},
      {"3 5", "{3, 5}", "{3.000, 5.000}", "{None, None}"},
      {"{-3, 1.5}", "{-3, 0}!", "{-3.000, 1.500}", "{None, None}"},
      {"{-0.25,2.5e1}", "{0, 0}!", "{-0.250, 25.000}", "{None, None}"},
      {"{a, b}", "{0, 0}!", "{0.000, 0.000}!", "{a, b}"},
      {"{a,None,b}", "{0, None, 0}!", "{0.000, None, 0.000}!", "{a, None, b}"},
      {"{ a }", "{0}!", "{0.000}!", "{a}"},
      {"a", "{0}!", "{0.000}!", "{a}"},
      {"{7}", "{7}", "{7.000}", "{None}"},
      {"7", "{7}", "{7.000}", "{None}"},
      // Blanks at the end add no element.
      {"{3, 5} ", "{3, 5}", "{3.000, 5.000}", "{None, None}"},
      {"3, 5  ", "{3, 5}", "{3.000, 5.000}", "{None, None}"},
      {"{}", "{}", "{}", "{}"},
      {"{ }", "{}", "{}", "{}"},
      {"", "{}", "{}", "{}"},
  };
  VXInt64ArrayPVP ints;
  VXFloatArrayPVP floats;
  VXTargetArrayPVP objects;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Reads(ints, engine, c.text), c.ints);
    EXPECT_EQ(Reads(floats, engine, c.text), c.floats);
    EXPECT_EQ(Reads(objects, engine, c.text), c.objects);
  }
}

// The score log's entries are braced records themselves: a group is one
// entry, and braces around them all are the array's.
TEST_F(ArrayTexts, RecordElementsKeepTheirOwnBraces) {
  const std::pair<const char*, const char*> cases[] = {
      {"{{1:2.500}, {3:4.000}}", "{{1:2.500}, {3:4.000}}"},
      {"{ {1:2} , {3:4} }", "{{1:2.000}, {3:4.000}}"},
      {"{1:2}, {3:4}", "{{1:2.000}, {3:4.000}}"},
      {"{1:2} {3:4}", "{{1:2.000}, {3:4.000}}"},
      {"{1:2.5}", "{{1:2.500}}"},
      {"{{1:2.5}}", "{{1:2.500}}"},
      {"{}", "{}"},
      {"{ }", "{}"},
  };
  VXScoreListPVP scores;
  for (const auto& [text, printed] : cases) EXPECT_EQ(Reads(scores, engine, text), printed) << text;
}

template <class P>
void ExpectReadsBack(P& provider, VXEngine& engine, const typename P::ValueType& value) {
  const VXStr printed = provider.ToString(&engine, &value);
  SCOPED_TRACE(Text(printed));
  provider.ResetError();
  const auto* back = static_cast<const typename P::ValueType*>(provider.Parse(&engine, printed.view()));
  EXPECT_FALSE(provider.HasError()) << Text(provider.GetErrorText());
  ASSERT_EQ(back->count, value.count);
  EXPECT_EQ(provider.Compare(back, &value), 0);
  EXPECT_EQ(Text(provider.ToString(&engine, back)), Text(printed));
}

template <class T>
Jy::DynamicArray<T> ArrayOf(std::initializer_list<T> items) {
  Jy::DynamicArray<T> array;
  for (const T& item : items) array.add(item);
  return array;
}

TEST_F(ArrayTexts, EveryArrayKindReadsBackWhatItPrints) {
  VXInt64ArrayPVP int64s;
  ExpectReadsBack(int64s, engine,
                  ArrayOf<std::int64_t>({std::numeric_limits<std::int64_t>::min(), -5, 0, 9007199254740993,
                                         std::numeric_limits<std::int64_t>::max()}));
  VXIntArrayPVP ints;
  ExpectReadsBack(ints, engine,
                  ArrayOf<std::int32_t>({std::numeric_limits<std::int32_t>::min(), -1, 0, 42,
                                         std::numeric_limits<std::int32_t>::max()}));
  // Floats print with three decimals: values that need no more.
  VXFloatArrayPVP floats;
  ExpectReadsBack(floats, engine, ArrayOf<float>({-2.5f, 0.0f, 0.125f, 1000.5f}));
  VXTargetArrayPVP targets;
  ExpectReadsBack(targets, engine, ArrayOf<VXTarget*>({Add("Timer", "t1"), nullptr, Add("Timer", "t2")}));
  VXTaskArrayPVP tasks;
  ExpectReadsBack(tasks, engine,
                  ArrayOf<TaskBase*>({static_cast<TaskBase*>(Add("Task", "task1")), nullptr,
                                      static_cast<TaskBase*>(Add("TaskPausable", "task2"))}));
  VXBookingValueArrayPVP bookings;
  VXUcs2 word;
  word.Set("word", 4);
  ExpectReadsBack(
      bookings, engine,
      ArrayOf<BookingValue>({BookingValue::Int(5), BookingValue::Float(1.5f), BookingValue(word)}));
  VXScoreListPVP scores;
  ExpectReadsBack(scores, engine, ArrayOf<ScoreboardEntry>({{1000, 2.5f}, {-3, 0.0f}, {7, 60.125f}}));
  for (const auto* empty : {"", "{}"}) {
    SCOPED_TRACE(empty);
    ExpectReadsBack(int64s, engine, Jy::DynamicArray<std::int64_t>());
  }
}

// Booking texts with blanks, delimiters, quotes or backslashes print in
// double quotes, escaped, and an array of them reads back the same texts;
// plain words and numbers print as they are.
TEST_F(ArrayTexts, BookingTextsOfEveryShapeReadBackFromAnArray) {
  struct Case {
    const char* text;
    const char* printed;
  };
  const Case cases[] = {
      {"word", "word"},
      {"two words", "\"two words\""},
      {"a, b", "\"a, b\""},
      {"{x}", "\"{x}\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"end\\", "\"end\\\\\""},
      {"it's", "\"it's\""},
      {"", "\"\""},
      {"None", "\"None\""},
      {"1.5", "1.5"},
      {"1.5.2", "\"1.5.2\""},
      {"tab\there", "\"tab\there\""},
      {"\xC3\xBC"
       "ber alles",
       "\"\xC3\xBC"
       "ber alles\""},
  };
  VXBookingValueArrayPVP bookings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VXUcs2 text;
    text.Set(c.text, static_cast<std::uint32_t>(std::char_traits<char>::length(c.text)));
    const auto array =
        ArrayOf<BookingValue>({BookingValue::Int(7), BookingValue(text), BookingValue::Float(0.5f)});
    const VXStr printed = bookings.ToString(&engine, &array);
    EXPECT_EQ(Text(printed), std::string("{7, ") + c.printed + ", 0.500000}");
    ExpectReadsBack(bookings, engine, array);
    const auto* back =
        static_cast<const Jy::DynamicArray<BookingValue>*>(bookings.Parse(&engine, printed.view()));
    ASSERT_EQ(back->count, 3);
    ASSERT_EQ((*back)[1].kind, BookingValue::kText);
    VXStr utf8;
    utf8.Set((*back)[1].AsStr().view());
    EXPECT_EQ(Text(utf8), c.text);
  }
}

// A property line of a text skeleton: the array's own printed form.
TEST_F(ArrayTexts, ASkeletonLineSetsTheElementsOfItsText) {
  const std::string skeleton =
      "setupTypeTable([\n    \"Timer\",\n])\nbd = \"t\"\n"
      "a = obj(0, \"a\")\nb = obj(0, \"b\")\nc = obj(0, \"c\")\n"
      "a.Callbacks = \"{b, c}\"\n"
      "b.Callbacks = \"{c,b}\"\n";
  Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
  ASSERT_TRUE(engine.ParseTxt(stream, true));
  VXTarget* a = engine.FindObjectByShortID(VXStr::Ref("a"));
  VXTarget* b = engine.FindObjectByShortID(VXStr::Ref("b"));
  VXTarget* c = engine.FindObjectByShortID(VXStr::Ref("c"));
  const auto callbacks = [](VXTarget* object) {
    const auto& array = *static_cast<const Jy::DynamicArray<VXTarget*>*>(object->GetPropertyPointer(
        static_cast<std::uint32_t>(object->FindProperty(VXStr::Ref("Callbacks")))));
    return std::vector<VXTarget*>(array.begin(), array.end());
  };
  EXPECT_EQ(callbacks(a), (std::vector<VXTarget*>{b, c}));
  EXPECT_EQ(callbacks(b), (std::vector<VXTarget*>{c, b}));
}

}  // namespace
