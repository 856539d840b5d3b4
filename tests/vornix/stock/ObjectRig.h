#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "StockTestSupport.h"

namespace StockTest {

// One object "x" of a type among helper objects, with a probe on each listed
// signal of x, named after it ("turnOn3:void", "int" when no slot is
// given). Fired() gives "<signal> <slot> <value>" per delivery.
class ObjectRig {
 public:
  ObjectRig(const std::string& type, const std::vector<std::pair<std::string, std::string>>& others,
            const std::vector<std::string>& lines, const std::vector<std::string>& signals,
            ScriptBench::Options options = {})
      : mBench(options) {
    std::vector<std::pair<std::string, std::string>> objects = {{"x", type}};
    objects.insert(objects.end(), others.begin(), others.end());
    std::vector<std::string> all = lines;
    for (const std::string& signal : signals) {
      const std::size_t colon = signal.find(':');
      const std::string name = signal.substr(0, colon);
      const std::string slot = colon == std::string::npos ? "int" : signal.substr(colon + 1);
      objects.emplace_back(name, "Probe");
      all.push_back("x.connect(\"" + name + "\", " + name + ", \"" + slot + "\")");
    }
    loaded = mBench.LoadText(Skeleton(objects, all));
    object = loaded ? Find<VXTarget>(mBench, "x") : nullptr;
  }

  template <class T>
  void Call(const char* slot, const T& value) {
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(StockTest::Call(object, slot, value)) << slot;
  }
  void Call(const char* slot) { Call(slot, std::int64_t{0}); }

  // The deliveries since the last call.
  std::vector<std::string> Fired() {
    std::vector<std::string> out;
    for (std::size_t i = mSeen; i < mBench.Log().size(); ++i) out.push_back(mBench.Log()[i].substr(13));
    mSeen = mBench.Log().size();
    return out;
  }
  ScriptBench& Bench() { return mBench; }
  template <class T>
  T* Get(const char* name = "x") {
    return Find<T>(mBench, name);
  }

  bool loaded = false;
  VXTarget* object = nullptr;

 private:
  ScriptBench mBench;
  std::size_t mSeen = 0;
};

using Lines = std::vector<std::string>;
using Fires = std::vector<std::string>;

}  // namespace StockTest
