// The counters, casts, strings and arrays as the type registry knows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/stock/Casts.h"
#include "vornix/stock/CounterFilter.h"
#include "vornix/stock/StockObjects.h"

using StockTest::Text;

namespace {

// For each script name the engine builds an object. Trailing digits in the name set the size and
// drop out of typeName, so "ArrayFLOAT128" gives ArrayFLOAT of size 128. Without digits some types
// take their own size: 8 for ArrayINT, 1 for BooleanField, 2 for the passive interface and
// CircularRandomSwitchVOID, and 0 for the rest. baseMark is the descriptor's baseType, and "is"
// lists names that IsInstanceOf must accept.
TEST(StockTypes, CountersCastsStringsAndArraysAreCreatedByName) {
  struct Case {
    const char* type;  // as a script names it
    const char* typeName;
    std::uint8_t baseMark;
    std::int32_t size;
    std::vector<const char*> is;
  };
  const Case cases[] = {
      {"VOID2BOOL", "VOID2BOOL", 0, 0, {}},
      {"BOOL2VOID", "BOOL2VOID", 0, 0, {}},
      {"FLOAT2INT", "FLOAT2INT", 0, 0, {}},
      {"Cast_VOID_BOOL", "Cast_VOID_BOOL", 0, 0, {}},
      {"Cast_VOID_INT", "Cast_VOID_INT", 0, 0, {}},
      {"Cast_VOID_FLOAT", "Cast_VOID_FLOAT", 0, 0, {}},
      {"Cast_VOID_STRING", "Cast_VOID_STRING", 0, 0, {}},
      {"Cast_BOOL_VOID", "Cast_BOOL_VOID", 0, 0, {}},
      {"Cast_INT_VOID", "Cast_INT_VOID", 0, 0, {}},
      {"Cast_FLOAT_VOID", "Cast_FLOAT_VOID", 0, 0, {}},
      {"Cast_STRING_VOID", "Cast_STRING_VOID", 0, 0, {}},
      {"Cast_FLOAT_INT", "Cast_FLOAT_INT", 0, 0, {}},
      {"Cast_INT_FLOAT", "Cast_INT_FLOAT", 0, 0, {}},
      {"Cast_INT_STRING", "Cast_INT_STRING", 0, 0, {}},
      {"Cast_FLOAT_STRING", "Cast_FLOAT_STRING", 0, 0, {}},
      {"Point2Str", "Point2Str", 0, 0, {}},
      {"CounterFilterBase", "CounterFilterBase", 1, 0, {"StateHolder"}},
      {"CounterFilterVOID", "CounterFilterVOID", 0, 0, {"CounterFilterBase", "StateHolder"}},
      {"CounterFilterBOOL", "CounterFilterBOOL", 0, 0, {"CounterFilterBase", "StateHolder"}},
      {"CounterFilterINT", "CounterFilterINT", 0, 0, {"CounterFilterBase", "StateHolder"}},
      {"CounterFilterFLOAT", "CounterFilterFLOAT", 0, 0, {"CounterFilterBase", "StateHolder"}},
      {"CounterFilterSTRING", "CounterFilterSTRING", 0, 0, {"CounterFilterBase", "StateHolder"}},
      {"StringBase", "StringBase", 0, 0, {}},
      {"String", "String", 0, 0, {"StringBase"}},
      {"ArrayBase", "ArrayBase", 0, 0, {}},
      {"ArrayINT", "ArrayINT", 0, 8, {"ArrayBase"}},
      {"ArrayFLOAT128", "ArrayFLOAT", 0, 128, {"ArrayBase"}},
      {"ArraySTRING24", "ArraySTRING", 0, 24, {"ArrayBase"}},
      {"StateArrayBase", "StateArrayBase", 1, 0, {}},
      {"StateArrayINT3", "StateArrayINT", 0, 3, {"StateArrayBase"}},
      {"StateArrayFLOAT", "StateArrayFLOAT", 0, 0, {"StateArrayBase"}},
      {"StateArraySTRING", "StateArraySTRING", 0, 0, {"StateArrayBase"}},
      {"BooleanField", "BooleanField", 0, 1, {"BooleanFieldBase"}},
      {"BooleanField12", "BooleanField", 0, 12, {"BooleanFieldBase"}},
      {"BooleanField20", "BooleanField", 0, 20, {"BooleanFieldBase"}},
      {"BooleanField15", "BooleanField", 0, 15, {"BooleanFieldBase"}},
      {"BooleanFieldPassiveInterface", "BooleanFieldPassiveInterface", 0, 2, {}},
      {"BooleanFieldPassiveInterface18", "BooleanFieldPassiveInterface", 0, 18, {}},
      {"CircularRandomSwitchBase", "CircularRandomSwitchBase", 1, 0, {}},
      {"CircularRandomSwitchVOID", "CircularRandomSwitchVOID", 0, 2, {"CircularRandomSwitchBase"}},
      {"CircularRandomSwitchVOID12", "CircularRandomSwitchVOID", 0, 12, {"CircularRandomSwitchBase"}},
      {"CircularRandomSwitchINT32", "CircularRandomSwitchINT", 0, 32, {"CircularRandomSwitchBase"}},
      {"CircularRandomSwitchINT5", "CircularRandomSwitchINT", 0, 5, {"CircularRandomSwitchBase"}},
      {"DelayerBase", "DelayerBase", 1, 0, {"StateHolder"}},
      {"FarSendBase", "FarSendBase", 1, 0, {}},
      {"FarReceiverBase", "FarReceiverBase", 1, 0, {}},
      {"TaskBase", "TaskBase", 1, 0, {"StateHolder"}},
  };
  // Registers the stock types before the engine creates any object by name.
  RegisterStockTypes();
  VXEngine engine(64, 100, 1);
  std::int32_t n = 0;
  for (const Case& c : cases) {
    // Names o0, o1, ... keep the objects apart. Each name is passed as both name arguments.
    const std::string name = "o" + std::to_string(n++);
    VXTarget* object = engine.AddObject(c.type, VXStr::Ref(name.c_str()), VXStr::Ref(name.c_str()), false);
    ASSERT_NE(object, nullptr) << c.type;
    EXPECT_EQ(Text(object->GetDesc()->typeName), c.typeName);
    EXPECT_EQ(object->GetDesc()->baseType, c.baseMark) << c.type;
    EXPECT_EQ(object->GetSize(), c.size) << c.type;
    for (const char* type : c.is)
      EXPECT_TRUE(VXTarget::IsInstanceOf(object->GetDesc(), VXStr::Ref(type))) << type;
  }
}

// An index past a list, from saved state or a binary skeleton, reads as the
// invalid value, which prints as "None" and saves as 255; an index in the
// list reads as its entry, and a state that ends early as the first.
TEST(StockTypes, ExpressionAndFloatFormatIndexesAreCheckedOnTheWayIn) {
  // The same bytes are read once as an expression index and once as a float format index.
  // Expression indexes 2, 3 and 5 are kept, while 6 and 255 read as INT32_MIN. Format indexes 3
  // and 5 read as the empty invalid value, and 2 as "%0.0f". An empty buffer gives index 0 for
  // both: expression 0 and "%0.2f".
  VXEngine engine(10, 100, 1);
  VXExpressionPVP expressions;
  VXFloatFormatPVP formats;
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::int32_t expression;
    const char* format;  // null: the invalid value
  };
  const Case cases[] = {
      {{5}, 5, nullptr},         {{2}, 2, "%0.0f"},           {{3}, 3, nullptr},
      {{6}, INT32_MIN, nullptr}, {{255}, INT32_MIN, nullptr}, {{}, 0, "%0.2f"},
  };
  for (const Case& c : cases) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    // Both targets start at values no case expects (expression 1, format entry 1). A load that
    // left them unchanged fails every case.
    std::int32_t expression = 1;
    expressions.LoadValue(&engine, in, &expression, 44);
    EXPECT_EQ(expression, c.expression) << c.bytes.size();
    // A second reader over the same bytes, because the first LoadValue has already read from the
    // first one.
    DataBufferIOHandler again =
        DataBufferIOHandler::ForReading(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()));
    VXUcs2 format = FloatFormatList::GetValue(1);
    formats.LoadValue(&engine, again, &format, 44);
    if (c.format == nullptr) {
      EXPECT_EQ(format.length, 0);
      EXPECT_EQ(Text(formats.ToString(&engine, &format)), "None");
    } else {
      std::u16string expected;
      for (const char* p = c.format; *p != 0; ++p) expected.push_back(static_cast<char16_t>(*p));
      EXPECT_EQ(StockTest::Units(format), expected);
    }
  }
  // INT32_MIN, the value an index past the list reads as, prints as None. A valid index prints as
  // its quoted label.
  const std::int32_t invalid = INT32_MIN;
  EXPECT_EQ(Text(expressions.ToString(&engine, &invalid)), "None");
  const std::int32_t every = 1;
  EXPECT_EQ(Text(expressions.ToString(&engine, &every)), "\"Every Occurrence (mod)\"");
}

}  // namespace
