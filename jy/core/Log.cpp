/*
 * Keeps every log in one tree under the root and sends formatted messages to the outputs attached
 * to each log. A constructed log waits on the static unresolved list until `update` moves the
 * logs, oldest first, under their parents. `updateNew` then walks down from the root, giving each
 * newly linked log its own level raised to its parent's effective level and a copy of its parent's
 * outputs. `unlink` and the destructor return logs to the unresolved list. The `older` and `newer`
 * links serve whichever list the log is on, and `linked_` records which one that is.
 */
#include "jy/core/Log.h"

#include "jy/base/Fatal.h"

namespace Jy {

constinit const PureString logLevelEqualWidthStrings[5] = {PureString("DEBUG", 5), PureString("NOTICE", 6),
                                                           PureString("INFO", 4), PureString("WARNING", 7),
                                                           PureString("ERROR", 5)};

// Constant initialisation leaves the list empty before any dynamic initialiser runs, so logs in
// other translation units can join it whatever order their constructors run in.
constinit Log::UnresolvedList Log::m_unresolvedList{nullptr, nullptr};

constinit LogRoot log;
// Built by a dynamic initialiser, so it sits on the unresolved list until the first `update`.
Log log_jy(log, PureString("jy", 2), logNotice);

// ---------------------------------------------------------------- outputs

LogOutput::~LogOutput() = default;

void BufferedStreamLogOutput::write(const LogMessage& message) {
  if (target == nullptr) return;
  // Only levels 0 to 4 index the table; logSilent, negative levels and anything above print
  // "LEVEL". For example, level 3 prints "WARNING".
  const PureString levelName = message.level >= logDebug && message.level <= logError
                                   ? logLevelEqualWidthStrings[message.level]
                                   : PureString("LEVEL", 5);
  // A message with no log gets an empty name, so the line reads "DEBUG : text".
  const PureString logName = message.log != nullptr ? message.log->name : PureString();
  target->write(levelName.data, levelName.length);
  target->write(" ", 1);
  if (logName.length > 0) target->write(logName.data, logName.length);
  target->write(": ", 2);
  if (message.length > 0) target->write(message.text, message.length);
  target->write("\n", 1);
}

// ---------------------------------------------------------------- lists

void Log::appendUnresolved() {
  // Appending at the newest end lets `update` link logs in construction order. Clearing `linked_`
  // tells the destructor and `unlink_` that `older` and `newer` now belong to this list.
  UnresolvedList& list = m_unresolvedList;
  older = list.newest;
  newer = nullptr;
  if (list.newest != nullptr) {
    list.newest->newer = this;
  } else {
    list.oldest = this;
  }
  list.newest = this;
  linked_ = false;
}

void Log::removeUnresolved() {
  UnresolvedList& list = m_unresolvedList;
  if (older != nullptr) {
    older->newer = newer;
  } else if (list.oldest == this) {
    list.oldest = newer;
  }
  if (newer != nullptr) {
    newer->older = older;
  } else if (list.newest == this) {
    list.newest = older;
  }
  older = nullptr;
  newer = nullptr;
}

// Children stay in link order, and `updateNew` checks them for duplicate names in that order.
void Log::appendChild(Log& child) {
  child.parent = this;
  child.older = lastChild;
  child.newer = nullptr;
  if (lastChild != nullptr) {
    lastChild->newer = &child;
  } else {
    firstChild = &child;
  }
  lastChild = &child;
  child.linked_ = true;
}

void Log::removeChild(Log& child) {
  if (child.older != nullptr) {
    child.older->newer = child.newer;
  } else {
    firstChild = child.newer;
  }
  if (child.newer != nullptr) {
    child.newer->older = child.older;
  } else {
    lastChild = child.older;
  }
  child.older = nullptr;
  child.newer = nullptr;
  child.linked_ = false;
}

// ---------------------------------------------------------------- life

Log::Log(Log& parentLog, const PureString& logName, LogLevel logLevel)
    : parent(&parentLog), name(logName), level(logLevel), effectiveLevel(-1) {
  appendUnresolved();
}

Log::~Log() {
  if (parent != nullptr) {
    if (linked_) {
      parent->removeChild(*this);
    } else {
      removeUnresolved();
    }
  }
  while (firstChild != nullptr) {
    Log& child = *firstChild;
    removeChild(child);
    child.appendUnresolved();
  }
  // Only the array of pointers is freed; the outputs themselves are not owned.
  delete[] extraOutputs;
}

// ---------------------------------------------------------------- levels

void Log::setLevel(LogLevel newLevel) {
  // The new level replaces the effective level first so that lowering it takes effect, and then it
  // is raised again where the parent's is higher. For example, with the parent at 3, setLevel(1)
  // leaves 3. Descendants are only ever raised.
  level = newLevel;
  effectiveLevel = newLevel;
  updateGlobalLevelRec();
}

void Log::updateGlobalLevelRec() {
  if (parent != nullptr && parent->effectiveLevel > effectiveLevel) effectiveLevel = parent->effectiveLevel;
  for (Log* child = firstChild; child != nullptr; child = child->newer) child->updateGlobalLevelRec();
}

// ---------------------------------------------------------------- the tree

void Log::copyOutputsFrom(const Log& source) {
  // Replaces whatever outputs this log had with pointer copies of the source's. The extra array is
  // sized exactly, so the next `addOutput` past three outputs grows it.
  for (int i = 0; i < 3; ++i) outputs[i] = source.outputs[i];
  delete[] extraOutputs;
  extraOutputs = nullptr;
  extraOutputCount = 0;
  extraOutputCapacity = 0;
  if (source.extraOutputCount > 0) {
    extraOutputs = new LogOutput*[static_cast<std::size_t>(source.extraOutputCount)];
    for (std::int32_t i = 0; i < source.extraOutputCount; ++i) extraOutputs[i] = source.extraOutputs[i];
    extraOutputCount = source.extraOutputCount;
    extraOutputCapacity = source.extraOutputCount;
  }
}

void Log::update() {
  // Drains the list oldest first. A parent that is still waiting is linked in the same loop, so
  // the root walk below reaches every log. The -1 marks each log as new for `updateNew`.
  while (m_unresolvedList.oldest != nullptr) {
    Log& next = *m_unresolvedList.oldest;
    next.removeUnresolved();
    next.parent->appendChild(next);
    next.effectiveLevel = -1;
  }
  log.updateNew();
}

void Log::updateNew() {
  // Parents run before their children, so a parent's effective level and outputs are final when a
  // child copies them. Logs linked earlier keep their own outputs and are only raised.
  if (effectiveLevel == -1) {
    effectiveLevel = level;
    if (parent != nullptr) copyOutputsFrom(*parent);
  }
  if (parent != nullptr && parent->effectiveLevel > effectiveLevel) effectiveLevel = parent->effectiveLevel;
  for (Log* child = firstChild; child != nullptr; child = child->newer) {
    child->updateNew();
    // Compares each child with its later siblings, so the cost grows with the square of the
    // sibling count. Comparing lengths first skips most full string comparisons.
    for (const Log* other = child->newer; other != nullptr; other = other->newer) {
      if (other->name.length == child->name.length && other->name == child->name) {
        JY_FATAL("two logs of the same name under one parent");
      }
    }
  }
}

void Log::unlink() { log.unlink_(); }

void Log::unlink_() {
  if (parent != nullptr && linked_) {
    parent->removeChild(*this);
    // Each log goes onto the list before its children do, because the recursion below runs after
    // the append. Each call takes its child out of `firstChild`, so the loop ends.
    appendUnresolved();
  }
  while (firstChild != nullptr) firstChild->unlink_();
}

// ---------------------------------------------------------------- outputs of a log

void Log::addOutput(LogOutput& output) {
  // There is no duplicate check, so an output added twice is written to twice.
  for (LogOutput*& slot : outputs) {
    if (slot == nullptr) {
      slot = &output;
      return;
    }
  }
  if (extraOutputCount == extraOutputCapacity) {
    // Capacity grows 4, 8, 16 and so on.
    const std::int32_t capacity = extraOutputCapacity > 0 ? extraOutputCapacity * 2 : 4;
    auto** grown = new LogOutput*[static_cast<std::size_t>(capacity)];
    for (std::int32_t i = 0; i < extraOutputCount; ++i) grown[i] = extraOutputs[i];
    delete[] extraOutputs;
    extraOutputs = grown;
    extraOutputCapacity = capacity;
  }
  extraOutputs[extraOutputCount++] = &output;
}

bool Log::removeOutput(LogOutput& output) {
  // The outputs in delivery order: the inline slots up to the first empty one,
  // then the extra ones when all three are set.
  DynamicArray<LogOutput*> attached;
  for (LogOutput* o : outputs) {
    if (o == nullptr) break;
    attached.add(o);
  }
  if (outputs[2] != nullptr) {
    for (std::int32_t i = 0; i < extraOutputCount; ++i) attached.add(extraOutputs[i]);
  }
  std::int32_t at = 0;
  while (at < attached.count && attached[at] != &output) ++at;
  if (at == attached.count) return false;
  // For example, with slots [A,B,C] and extras [D], removing B leaves slots [A,C,D] and no extras.
  // The extra array keeps its capacity.
  attached.removeAt(at);
  // Refill from the front so that delivery still finds every output.
  for (std::int32_t i = 0; i < 3; ++i) outputs[i] = i < attached.count ? attached[i] : nullptr;
  extraOutputCount = 0;
  for (std::int32_t i = 3; i < attached.count; ++i) extraOutputs[extraOutputCount++] = attached[i];
  return true;
}

// ---------------------------------------------------------------- messages

void Log::deliver(const LogMessage& message) const {
  for (LogOutput* o : outputs) {
    // The first empty slot ends delivery, extras included. This is why `removeOutput` packs the
    // outputs to the front.
    if (o == nullptr) return;
    if (o->minimumLevel <= message.level) o->write(message);
  }
  for (std::int32_t i = 0; i < extraOutputCount; ++i) {
    LogOutput* o = extraOutputs[i];
    if (o->minimumLevel <= message.level) o->write(message);
  }
}

void Log::logArray(LogLevel messageLevel, const PureString& pattern, std::int32_t count,
                   const FormatParameter* parameters) {
  TextOutputStream stream;
  print(stream, pattern, count, parameters);
  // The stream keeps a fixed inline part and spills into a heap part. A contiguous copy is made
  // only when it spilled.
  const std::int32_t length = stream.array.count();
  const char* text = stream.array.inlinePart.items();
  char* joined = nullptr;
  if (stream.array.heapPart.count > 0) {
    // Outputs see one contiguous text.
    joined = new char[static_cast<std::size_t>(length)];
    stream.array.copyTo(joined);
    text = joined;
  }
  // The text has no terminating zero and is freed right after delivery, so outputs must use the
  // length and keep no pointer to it.
  deliver(LogMessage{this, messageLevel, text, length});
  delete[] joined;
}

// ---------------------------------------------------------------- message lists

void TextFileMessages::add(ConstString message) {
  String formatted;
  if (line >= 1) {
    formatted.format("%n:%n: %n\n", fileName, line, message);
  } else {
    formatted.format("%n: %n\n", fileName, message);
  }
  if (messages.length <= 0) {
    // The first message is moved in rather than appended to an empty string.
    messages = static_cast<String&&>(formatted);
  } else {
    messages += formatted;
  }
}

void TextFileMessages::destroy() {
  fileName.set(nullptr, 0);
  line = 0;
  messages.set(nullptr, 0);
}

}  // namespace Jy
