#pragma once

#include <cstdint>

#include "jy/core/Format.h"
#include "jy/core/String.h"

namespace Jy {

// Message levels in increasing severity; a log at level 5 or more lets no
// message through.
using LogLevel = std::int32_t;
inline constexpr LogLevel logDebug = 0;
inline constexpr LogLevel logNotice = 1;
inline constexpr LogLevel logInfo = 2;
inline constexpr LogLevel logWarning = 3;
inline constexpr LogLevel logError = 4;
inline constexpr LogLevel logSilent = 5;

// "DEBUG", "NOTICE", "INFO", "WARNING", "ERROR", indexed by level.
extern const PureString logLevelEqualWidthStrings[5];

class Log;

// One formatted message as the outputs receive it: no level name, log name,
// time or line end added.
struct LogMessage {
  const Log* log;
  LogLevel level;
  const char* text;
  std::int32_t length;
};

// Where messages go. An output receives the messages of at least its minimum level.
class LogOutput {
 public:
  LogLevel minimumLevel;

  explicit LogOutput(LogLevel minimum = logDebug) : minimumLevel(minimum) {}
  virtual ~LogOutput();
  virtual void write(const LogMessage& message) = 0;

 protected:
  LogOutput(const LogOutput&) = default;
  LogOutput& operator=(const LogOutput&) = default;
};

// Writes each message as one line, "LEVEL name: text", into a buffered stream
// (the engine's standard error, for instance).
class BufferedStreamLogOutput final : public LogOutput {
 public:
  BufferedOutputStream* target;  // not owned

  BufferedStreamLogOutput(BufferedOutputStream& stream, LogLevel minimum)
      : LogOutput(minimum), target(&stream) {}
  void write(const LogMessage& message) override;
};

// A node in the one tree of logs under the unnamed root `Jy::log`. Logs are
// global objects built by static initialisers in any order; they wait on the
// unresolved list until `update` (engine start-up) links them under their
// parents, and return to it at `unlink` (engine shut-down).
//
// The level test belongs to the call site: a message of level L is issued on
// log g only when g.isEnabled(L), and its parameters are built only then
// (JY_LOG does both).
class Log {
 public:
  Log* older = nullptr;
  Log* newer = nullptr;
  Log* parent = nullptr;
  Log* firstChild = nullptr;
  Log* lastChild = nullptr;
  PureString name;
  LogLevel level = logNotice;
  // max(level, parent's effectiveLevel); -1 while waiting to be linked.
  std::int32_t effectiveLevel = -1;
  LogOutput* outputs[3] = {nullptr, nullptr, nullptr};
  LogOutput** extraOutputs = nullptr;
  std::int32_t extraOutputCount = 0;
  std::int32_t extraOutputCapacity = 0;

  // Joins the unresolved list; the next `update` links it under the parent.
  Log(Log& parentLog, const PureString& logName, LogLevel logLevel);
  // Leaves whichever list it is on; children still linked below it go back to
  // the unresolved list, so nothing keeps pointing into a destroyed log.
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  bool isEnabled(LogLevel messageLevel) const { return effectiveLevel <= messageLevel; }

  // Sets the level of this log; descendants are raised to it where lower.
  void setLevel(LogLevel newLevel);
  void updateGlobalLevelRec();

  // Links every unresolved log into the tree and computes the new logs'
  // levels and outputs. Two siblings with the same name are a fatal stop.
  static void update();
  void updateNew();
  // Takes every log but the root out of the tree and back onto the unresolved list.
  static void unlink();
  void unlink_();

  // Formats and delivers a message; the caller has made the level test.
  template <class... V>
  void log_(LogLevel messageLevel, const PureString& pattern, const V&... values) {
    if constexpr (sizeof...(V) == 0) {
      logArray(messageLevel, pattern, 0, nullptr);
    } else {
      const FormatParameter parameters[] = {FormatParameter(values)...};
      logArray(messageLevel, pattern, static_cast<std::int32_t>(sizeof...(V)), parameters);
    }
  }
  void logArray(LogLevel messageLevel, const PureString& pattern, std::int32_t count,
                const FormatParameter* parameters);

  // Attaches an output (not owned) to this log only. Logs linked by a later
  // `update` start from a copy of their parent's outputs, so an output
  // attached to the root (or any linked log) before then reaches them, while
  // one attached to a log still waiting to be linked is replaced.
  void addOutput(LogOutput& output);
  // Detaches an output from this log only; false when it was not attached.
  bool removeOutput(LogOutput& output);

  // The logs waiting to be linked, oldest first.
  struct UnresolvedList {
    Log* oldest;
    Log* newest;
  };
  static constinit UnresolvedList m_unresolvedList;

 protected:
  struct RootTag {};
  constexpr explicit Log(RootTag) : level(logNotice), effectiveLevel(logDebug) {}

 private:
  void appendUnresolved();
  void removeUnresolved();
  void appendChild(Log& child);
  void removeChild(Log& child);
  void copyOutputsFrom(const Log& source);
  void deliver(const LogMessage& message) const;

  // True while this log is in its parent's children rather than on the unresolved list.
  bool linked_ = false;
};

// The root: no parent, never on the unresolved list.
class LogRoot : public Log {
 public:
  constexpr LogRoot() : Log(RootTag{}) {}
};

// The unnamed root of every log, and the engine's own log "jy" under it.
extern constinit LogRoot log;
extern Log log_jy;

// Collects the problems found while parsing one text, each prefixed with the
// file name and, when known, the line.
class TextFileMessages {
 public:
  String fileName;
  // The line the next message refers to; 0 or less when there is none.
  std::int32_t line = 0;
  // Every message so far, each ending in a line feed.
  String messages;

  // Appends "file:line: message" (or "file: message" without a line).
  void add(ConstString message);
  // Counts one more line; the count stops at the largest line number rather
  // than wrapping, however long the text.
  void nextLine() {
    if (line < INT32_MAX) ++line;
  }
  // Back to a null file name, line 0 and no messages.
  void destroy();
};

}  // namespace Jy

// Issues a message only when the log lets its level through; the parameters
// are evaluated only then.
#define JY_LOG(logObject, messageLevel, ...)                                                \
  do {                                                                                      \
    if ((logObject).isEnabled(messageLevel)) (logObject).log_((messageLevel), __VA_ARGS__); \
  } while (0)
