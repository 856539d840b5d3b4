#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vornix/VXEngine.h"

// Runs a table script without a table: an engine built from a skeleton with
// the stock classes and two bench classes, driven frame by frame on the
// virtual clock, saved and reloaded. The game's host (RVNInterface) answers
// text lookups from the string tables the options give.
//
// "Probe" has one slot per value type ("void", "bool", "int", "float",
// "string") and logs "<clock> <probe> <slot> <value>" for each call. "Poke"
// has one signal per value type under the same names, raised by Poke().
//
//     ScriptBench bench(ScriptBench::Options{});
//     bench.LoadText(skeleton);
//     bench.Poke("p", "float", "2");
//     for (int i = 0; i < 100; ++i) bench.Frame(0.05f);
//     bench.Log();
class ScriptBench {
 public:
  struct Options {
    std::int32_t engineVersion = 100;
    std::int32_t debugLevel = 1;
    std::int32_t seed = 1;
    bool hotseat = false;  // the engine's "HotseatSaveMode" flag
    bool godMode = false;  // the engine's "GodMode" flag
    // The running table's string tables (key, UTF-8 text), in the current
    // language and in English, filled when a skeleton is loaded.
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, std::string>> englishStrings;
  };
  static constexpr std::uint32_t kSaveVersion = 44;

  explicit ScriptBench(const Options& options);
  ~ScriptBench();

  // Reads the skeleton into a fresh engine and runs the table's start:
  // Initialize, PostInitialize and Reset. False (with Error()) when the
  // skeleton is refused.
  bool LoadText(const std::string& skeleton);
  bool LoadBinary(const std::vector<std::uint8_t>& skeleton);
  // One frame: the clock moves on by dt, the queues run in the table's order,
  // then the delayed calls are emitted, then the end-of-frame hook.
  void Frame(float dt);
  // Raises the poke object's (short or full name) signal of that name with the value read from
  // the text for the signal's type. False for an unknown object or signal.
  bool Poke(const std::string& object, const std::string& signal, const std::string& value);
  // The engine's state at the bench's save version.
  std::vector<std::uint8_t> Save();
  // Loads a state into the running engine (restoring its clock). False when
  // the state is refused.
  bool Restore(const std::vector<std::uint8_t>& state);
  void SetHotseat(bool on);

  VXEngine& Engine();
  const std::vector<std::string>& Log() const;
  void ClearLog();
  const std::string& Error() const { return mError; }
  std::function<void()> endOfFrame;

  class BenchEngine;

 private:
  bool Start(bool parsed);
  // The table's string tables, as the table's game-flow object fills them
  // before a table is built.
  void FillStringTables();

  Options mOptions;
  std::unique_ptr<BenchEngine> mEngine;
  std::string mError;
};

// Lists the stock classes and the bench's own.
void RegisterBenchTypes();
