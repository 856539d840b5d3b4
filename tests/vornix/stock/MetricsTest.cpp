// The metric family's formulas, its limits, and the enumeration through
// which a script chooses one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/InterpolatorNG.h"
#include "vornix/stock/Metrics.h"

namespace {

// The order matches the metric list's indices and the provider's names, from Linear (0) to
// CircularCCW (4).
enum Kind { kLinear, kElastic, kCircular, kCW, kCCW };

// Takes the shared prototype at that index and builds a new metric over min..max.
PlatformLib::PPtr<Metric> Make(Kind kind, float min, float max) {
  return MetricList::GetValue(static_cast<std::uint32_t>(kind))->CreateInstance(min, max);
}

// Linear clamps. Elastic reflects off the ends, so 1.25 gives 0.75, 2.5 gives 0.5 and 7.25 gives
// 0.75; a reversed range 3..1 gives 3, and infinity gives 0. Circular wraps, so 370 gives 10 and
// -10 gives 350. Yet -360 gives 360 while 720 gives 0. An empty range returns min.
TEST(Metrics, Normalize) {
  const struct {
    Kind kind;
    float min, max, x, expected;
  } cases[] = {
      {kLinear, 0, 1, 1.5f, 1},       {kLinear, 0, 1, -2, 0},          {kLinear, 0, 1, 0.25f, 0.25f},
      {kElastic, 0, 1, 1.25f, 0.75f}, {kElastic, 0, 1, -0.25f, 0.25f}, {kElastic, 0, 1, 2.5f, 0.5f},
      {kElastic, 0, 1, 0.5f, 0.5f},   {kElastic, 0, 1, 7.25f, 0.75f},  {kElastic, 0, 1, -6.5f, 0.5f},
      {kElastic, 2, 4, 1e20f, 2},     {kElastic, 2, 4, 3.5f, 3.5f},    {kElastic, 1, 1, 5, 1},
      {kElastic, 3, 1, 2, 3},         {kElastic, 0, 1, INFINITY, 0},   {kCircular, 0, 360, 370, 10},
      {kCircular, 0, 360, -10, 350},  {kCircular, 0, 360, -360, 360},  {kCircular, 0, 360, 720, 0},
      {kCircular, 10, 20, 25, 15},    {kCircular, 5, 5, 17, 5},        {kCW, 0, 360, 370, 10},
      {kCCW, 0, 360, -10, 350},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(Make(c.kind, c.min, c.max)->Normalize(c.x), c.expected)
        << c.kind << " " << c.min << ".." << c.max << " " << c.x;
  }
  EXPECT_TRUE(std::isnan(Make(kElastic, 0, 1)->Normalize(NAN)));
  EXPECT_EQ(Make(kLinear, 0, 1)->Normalize(NAN), 1.0f);  // max > NaN fails, then the clamp
}

// Linear and elastic return a - b, with elastic as its absolute value. Circular returns the
// shorter signed way: 10 to 350 is 20. CW results are never positive (10, 350 gives -340), and CCW
// results are never negative (350, 10 gives 340).
TEST(Metrics, DistanceAndNear) {
  const struct {
    Kind kind;
    float a, b, distance;
  } distances[] = {
      {kLinear, 0.25f, 1, -0.75f}, {kElastic, 1, 0.25f, 0.75f}, {kCircular, 10, 350, 20},
      {kCircular, 350, 10, -20},   {kCircular, 0, 180, 180},    {kCircular, 90, 0, 90},
      {kCW, 10, 350, -340},        {kCW, 350, 10, -20},         {kCW, 10, 20, -10},
      {kCCW, 10, 350, 20},         {kCCW, 350, 10, 340},        {kCCW, 20, 10, 10},
  };
  for (const auto& c : distances) {
    // The two linear kinds run over 0..1, the circular ones over 0..360.
    EXPECT_FLOAT_EQ(Make(c.kind, 0, c.kind <= kElastic ? 1.0f : 360.0f)->Distance(c.a, c.b), c.distance)
        << c.kind << " " << c.a << " " << c.b;
  }
  for (Kind kind : {kLinear, kElastic, kCircular, kCW, kCCW}) {
    const bool circular = kind >= kCircular;
    auto metric = Make(kind, 0, 360);
    // Only the circular kinds treat 359.9995 as within 0.001 of 0, because they wrap.
    EXPECT_EQ(metric->Near(359.9995f, 0, 0.001f), circular) << kind;
    EXPECT_TRUE(metric->Near(5, 5.125f, 0.25f)) << kind;
    EXPECT_FALSE(metric->Near(5, 5.25f, 0.25f)) << kind;  // strict
  }
}

// Each prototype is returned again as the same pointer. Each instance is a new object of its
// prototype's dynamic type, held by one reference.
TEST(Metrics, InstancesAreNewObjectsOfTheirPrototypesClass) {
  for (std::uint32_t i = 0; i < MetricList::kCount; ++i) {
    Metric* prototype = MetricList::GetValue(i);
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(MetricList::GetValue(i), prototype);  // shared
    PlatformLib::PPtr<Metric> made = prototype->CreateInstance(0, 4);
    EXPECT_NE(made.Get(), prototype);
    const Metric& instance = *made;
    EXPECT_EQ(typeid(instance), typeid(*prototype));
    EXPECT_EQ(made->GetReferenceCount(), 1);
  }
  // Circular metrics keep the range as start and period only.
  auto circular = Make(kCircular, 10, 30);
  // 10..30 is stored as min 0 and period 20.
  EXPECT_EQ(circular->min, 0.0f);
  EXPECT_EQ(static_cast<CircularMetric&>(*circular).period, 20.0f);
  // Index 5 is past the five metrics, so no prototype comes back.
  EXPECT_EQ(MetricList::GetValue(5), nullptr);
}

TEST(Metrics, TheEnumerationProvider) {
  VXMetricPVP provider;
  EXPECT_EQ(StockTest::Text(provider.GetSignature()), "Metric");
  EXPECT_EQ(
      StockTest::Text(provider.GetDefinition(0)),
      "StringListProvider([\"Linear\", \"LinearElastic\", \"Circular\", \"CircularCW\", \"CircularCCW\"])");
  EXPECT_EQ(provider.m_DefaultValue, MetricList::GetValue(0));
  EXPECT_EQ(provider.m_InvalidValue, nullptr);
  VXEngine engine(4, 100, 1);
  // A known name parses to its shared prototype; an unknown name gives null.
  EXPECT_EQ(provider.ParseValue(&engine, Jy::PureString("CircularCW", 10)), MetricList::GetValue(3));
  EXPECT_EQ(provider.ParseValue(&engine, Jy::PureString("Spiral", 6)), nullptr);
  EXPECT_EQ(StockTest::Text(provider.ToStringValue(&engine, MetricList::GetValue(4))), "\"CircularCCW\"");
  EXPECT_EQ(StockTest::Text(provider.ToStringValue(&engine, nullptr)), "None");
  // A stored index past the list reads as no metric.
  for (std::uint8_t index : {std::uint8_t{2}, std::uint8_t{5}, std::uint8_t{255}}) {
    std::uint8_t byte = index;
    DataBufferIOHandler handler = DataBufferIOHandler::ForReading(&byte, 1);
    Metric* value = MetricList::GetValue(0);
    provider.LoadTyped(&engine, handler, value, 44);
    EXPECT_EQ(value, index < 5 ? MetricList::GetValue(index) : nullptr) << int{index};
  }
}

}  // namespace
