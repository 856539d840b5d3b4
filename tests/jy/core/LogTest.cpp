/*
 * Tests the logging tree around the global root Jy::log. Each Log is built with a parent and a
 * name, waits on Log::m_unresolvedList, and is linked under its parent only by Log::update, which
 * also copies the parent's outputs and resolves its effective level; Log::unlink returns every log
 * but the root to that list. Messages pass a log's effective level and then go to its fixed output
 * slots and extra outputs, each with its own minimum level. The LogTest fixture unlinks the tree
 * and restores the root around every test, so each test links only what it creates.
 * TextFileMessages, at the end, builds one text of file- and line-prefixed messages.
 */
#include "jy/core/Log.h"

#include <new>
#include <string>
#include <vector>

#include "jy/core/System.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/support/FatalCatcher.h"

namespace {

using Jy::Log;
using Jy::PureString;

// Keeps every message it accepts.
class RecordingOutput : public Jy::LogOutput {
 public:
  struct Entry {
    const Log* log;
    Jy::LogLevel level;
    std::string text;
  };
  std::vector<Entry> entries;

  explicit RecordingOutput(Jy::LogLevel minimum = Jy::logDebug) : LogOutput(minimum) {}
  void write(const Jy::LogMessage& m) override {
    // The text is copied with its explicit length, so an entry stays valid after the message is
    // gone and needs no terminator.
    entries.push_back({m.log, m.level, std::string(m.text, static_cast<std::size_t>(m.length))});
  }
};

// Every test starts and ends with the global tree taken apart and the root
// as the program left it.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting unlinked means update links only the logs a test creates, plus the engine's own
    // statics.
    Log::unlink();
    savedLevel_ = Jy::log.level;
    savedEffective_ = Jy::log.effectiveLevel;
  }
  void TearDown() override {
    Log::unlink();
    Jy::log.level = savedLevel_;
    Jy::log.effectiveLevel = savedEffective_;
    // Clears the root's outputs, which point at outputs local to the test that are about to be
    // destroyed.
    for (Jy::LogOutput*& o : Jy::log.outputs) o = nullptr;
    Jy::log.extraOutputCount = 0;
  }

  static std::vector<const Log*> childrenOf(const Log& parent) {
    std::vector<const Log*> children;
    // Children hang off firstChild through their newer links, oldest first, which gives
    // registration order.
    for (const Log* c = parent.firstChild; c != nullptr; c = c->newer) children.push_back(c);
    return children;
  }

  static bool isUnresolved(const Log& log) {
    // A log counts as waiting when it sits on the global unresolved list, oldest to newest.
    for (const Log* l = Log::m_unresolvedList.oldest; l != nullptr; l = l->newer) {
      if (l == &log) return true;
    }
    return false;
  }

 private:
  Jy::LogLevel savedLevel_ = 0;
  std::int32_t savedEffective_ = 0;
};

TEST_F(LogTest, TheEngineLogsWaitForUpdate) {
  EXPECT_EQ(Jy::log_jy.parent, &Jy::log);
  EXPECT_EQ(Jy::log_jy.name, "jy");
  // Constructing a log only records its parent; it reaches the root's children at update.
  EXPECT_TRUE(isUnresolved(Jy::log_jy));
  Log::update();
  EXPECT_FALSE(isUnresolved(Jy::log_jy));
  bool found = false;
  for (const Log* c : childrenOf(Jy::log)) found = found || c == &Jy::log_jy;
  EXPECT_TRUE(found);
  EXPECT_TRUE(Jy::log.name.isNull());
  EXPECT_EQ(Jy::logLevelEqualWidthStrings[3], "WARNING");
  // The level strings carry a length field as well as their text.
  EXPECT_EQ(Jy::logLevelEqualWidthStrings[1].length, 6);
}

TEST_F(LogTest, ALogRegisteredBeforeItsParentIsLinkedUnderIt) {
  // The parent's storage exists before its constructor runs, as with static
  // objects initialised in another order.
  union Slot {
    // Empty constructor and destructor leave the Log member unconstructed, so children can name it
    // before it exists.
    Slot() {}
    ~Slot() {}
    Log log;
  } parentSlot;
  {
    Log first(parentSlot.log, PureString("first"), 1);
    Log second(parentSlot.log, PureString("second"), 1);
    new (&parentSlot.log) Log(Jy::log, PureString("parent"), 1);
    Log third(parentSlot.log, PureString("third"), 1);
    Log::update();
    // The two logs registered before the parent's constructor ran are still linked under it, in
    // registration order, ahead of the later one.
    EXPECT_EQ(childrenOf(parentSlot.log), (std::vector<const Log*>{&first, &second, &third}));
    EXPECT_EQ(first.parent, &parentSlot.log);
    EXPECT_EQ(parentSlot.log.effectiveLevel, 1);
    Log::unlink();
  }
  parentSlot.log.~Log();
  // Destroyed logs leave the unresolved list, so only the engine's log_jy remains on it.
  EXPECT_EQ(Log::m_unresolvedList.oldest, &Jy::log_jy);
}

TEST_F(LogTest, EffectiveLevelsFollowTheParent) {
  Jy::log.setLevel(1);
  Log child(Jy::log, PureString("child"), 1);
  Log grandchild(child, PureString("grandchild"), 0);
  Log::update();
  EXPECT_EQ(grandchild.effectiveLevel, 1);
  EXPECT_TRUE(child.isEnabled(Jy::logInfo));
  // Silencing the root blocks even errors everywhere, log_jy included.
  Jy::log.setLevel(Jy::logSilent);
  for (const Log* l : {static_cast<const Log*>(&Jy::log), static_cast<const Log*>(&child),
                       static_cast<const Log*>(&grandchild), static_cast<const Log*>(&Jy::log_jy)}) {
    EXPECT_FALSE(l->isEnabled(Jy::logError)) << l->name.data;
  }

  struct Step {
    Log* log;
    Jy::LogLevel level;
    std::int32_t parentAfter;
    std::int32_t childAfter;
  };
  Jy::log.setLevel(0);
  // Descendants are only raised: lowering a parent leaves them where they are
  // (the grandchild keeps the 5 of the silenced root until set itself).
  const std::vector<Step> steps = {
      {&child, 3, 3, 5}, {&grandchild, 0, 3, 3}, {&child, 4, 4, 4}, {&child, 0, 0, 4}, {&grandchild, 1, 0, 1},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].log->setLevel(steps[i].level);
    EXPECT_EQ(child.effectiveLevel, steps[i].parentAfter);
    EXPECT_EQ(grandchild.effectiveLevel, steps[i].childAfter);
  }
}

TEST_F(LogTest, SiblingsNeedDistinctNames) {
  Log outer(Jy::log, PureString("bitmap"), 1);
  // Names must differ only among siblings, so a second "jy" under another parent links.
  Log nested(outer, PureString("jy"), 1);  // a second "jy", under another parent
  Log::update();
  EXPECT_EQ(nested.parent, &outer);
  Log::unlink();

  Log twin(Jy::log, PureString("jy"), 1);
  // A second "jy" directly under the root clashes with log_jy at update and is fatal.
  EXPECT_FATAL(Log::update());
}

TEST_F(LogTest, OutputsReceiveWhatTheirMinimumLets) {
  RecordingOutput warnings(Jy::logWarning);
  RecordingOutput all;
  Jy::log.setLevel(0);
  Jy::log.addOutput(warnings);
  Log child(Jy::log, PureString("child"), 0);
  Log::update();
  // Outputs attached before update reach the children.
  EXPECT_EQ(child.outputs[0], &warnings);
  child.addOutput(all);
  // The "warnings" output has minimum warning, so it takes the error and not the info message,
  // while "all" takes both.
  child.log_(Jy::logError, "e%n", 4);
  child.log_(Jy::logInfo, "i%n", 2);
  ASSERT_EQ(warnings.entries.size(), 1u);
  EXPECT_EQ(warnings.entries[0].text, "e4");
  EXPECT_EQ(warnings.entries[0].log, &child);
  EXPECT_EQ(warnings.entries[0].level, Jy::logError);
  ASSERT_EQ(all.entries.size(), 2u);
  EXPECT_EQ(all.entries[1].text, "i2");

  // An output behind an empty first slot is never reached.
  RecordingOutput hidden;
  Log bare(Jy::log, PureString("bare"), 0);
  // Outputs are scanned from slot 0 and the scan stops at the first empty slot, so slot 1 is
  // skipped.
  bare.outputs[1] = &hidden;
  bare.log_(Jy::logError, "x");
  EXPECT_TRUE(hidden.entries.empty());
}

TEST_F(LogTest, ExtraOutputsAreReachedWhenTheSlotsAreFull) {
  Log target(Jy::log, PureString("target"), 0);
  Log::update();
  std::vector<RecordingOutput> outs(6);
  for (auto& o : outs) target.addOutput(o);
  // Six outputs fill the three slots and leave three as extras.
  EXPECT_EQ(target.extraOutputCount, 3);
  target.log_(Jy::logDebug, "%n-%n", PureString("a"), 1);
  for (const auto& o : outs) {
    ASSERT_EQ(o.entries.size(), 1u);
    EXPECT_EQ(o.entries[0].text, "a-1");
  }
  EXPECT_TRUE(target.removeOutput(outs[1]));
  // A second removal finds nothing and returns false.
  EXPECT_FALSE(target.removeOutput(outs[1]));
  // Removal shifts the later outputs up, so outs[2] fills slot 1 and one extra moves into the
  // slots.
  EXPECT_EQ(target.outputs[1], &outs[2]);
  EXPECT_EQ(target.extraOutputCount, 2);
  target.log_(Jy::logDebug, "again");
  EXPECT_EQ(outs[1].entries.size(), 1u);
  EXPECT_EQ(outs[5].entries.size(), 2u);

  // Children linked later copy the extra outputs too.
  Log child(target, PureString("child"), 0);
  Log::update();
  // The child takes the parent's extras as well as its slots at update.
  EXPECT_EQ(child.extraOutputCount, 2);
  child.log_(Jy::logDebug, "c");
  EXPECT_EQ(outs[5].entries.size(), 3u);
  EXPECT_EQ(outs[0].entries.size(), 3u);

  // A log waiting to be linked takes its parent's outputs at update.
  Log late(Jy::log, PureString("late"), 0);
  late.addOutput(outs[0]);
  Log::update();
  // At update the waiting log takes its parent's outputs in place of its own; the root has none
  // here, so slot 0 ends empty.
  EXPECT_EQ(late.outputs[0], nullptr);
}

TEST_F(LogTest, LongMessagesArriveWhole) {
  RecordingOutput out;
  Log target(Jy::log, PureString("long"), 0);
  target.addOutput(out);
  const std::string big(3000, 'z');
  // A 3000-byte argument must arrive unsplit and untruncated in one message.
  target.log_(Jy::logInfo, "<%n>", PureString(big.data(), 3000));
  ASSERT_EQ(out.entries.size(), 1u);
  EXPECT_EQ(out.entries[0].text, "<" + big + ">");
}

TEST_F(LogTest, TheLevelTestComesBeforeTheParameters) {
  RecordingOutput out;
  Log target(Jy::log, PureString("quiet"), 3);
  // Set directly, since no update runs here.
  target.effectiveLevel = 3;
  target.addOutput(out);
  int built = 0;
  const auto value = [&] { return ++built; };
  // JY_LOG tests the level first, so the argument expression is not evaluated for a message that
  // is dropped.
  JY_LOG(target, Jy::logInfo, "%n", value());
  EXPECT_EQ(built, 0);
  JY_LOG(target, Jy::logWarning, "%n", value());
  EXPECT_EQ(built, 1);
  ASSERT_EQ(out.entries.size(), 1u);
  EXPECT_EQ(out.entries[0].text, "1");
}

TEST_F(LogTest, UnlinkPutsEveryLogButTheRootBack) {
  Log a(Jy::log, PureString("a"), 1);
  Log b(a, PureString("b"), 1);
  Log::update();
  EXPECT_TRUE(b.isEnabled(Jy::logNotice));
  Log::unlink();
  EXPECT_EQ(Jy::log.firstChild, nullptr);
  EXPECT_EQ(Jy::log.lastChild, nullptr);
  EXPECT_TRUE(isUnresolved(a));
  EXPECT_TRUE(isUnresolved(b));
  EXPECT_TRUE(isUnresolved(Jy::log_jy));
  Log::update();
  EXPECT_EQ(b.parent, &a);
  EXPECT_EQ(childrenOf(a), std::vector<const Log*>{&b});
}

TEST_F(LogTest, DestroyingALinkedLogLeavesNothingPointingAtIt) {
  auto* parent = new Log(Jy::log, PureString("p"), 1);
  Log child(*parent, PureString("c"), 1);
  Log::update();
  // Deleting a linked parent returns its children to the unresolved list and removes it from the
  // root's children.
  delete parent;
  EXPECT_TRUE(isUnresolved(child));
  for (const Log* c : childrenOf(Jy::log)) EXPECT_NE(c, parent);
  // The orphan is taken off the list by its own destructor.
}

TEST_F(LogTest, StartUpLinksAndShutDownUnlinks) {
  // Start-up links the engine logs under the root, and shutdown returns them to the unresolved
  // list.
  Jy::initializeSystem(0, nullptr);
  EXPECT_FALSE(isUnresolved(Jy::log_jy));
  EXPECT_EQ(Jy::log_jy.parent, &Jy::log);
  Jy::shutdownSystem();
  EXPECT_TRUE(isUnresolved(Jy::log_jy));
  EXPECT_EQ(Jy::log.firstChild, nullptr);
}

TEST_F(LogTest, BufferedStreamOutputWritesOneLine) {
  JyTest::RecordingOutputStream sink;
  Jy::BufferedOutputStream buffered;
  buffered.target = &sink;
  buffered.allocateBuffer(256);
  Jy::BufferedStreamLogOutput output(buffered, Jy::logNotice);
  Log target(Jy::log, PureString("scene"), 0);
  target.addOutput(output);
  target.log_(Jy::logWarning, "%n nodes", 3);
  target.log_(Jy::logDebug, "dropped");
  // The line reads "LEVEL name: text" with a newline; the debug message is below the notice
  // minimum and never reaches the buffer.
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(buffered.buffer), static_cast<std::size_t>(buffered.used)),
      "WARNING scene: 3 nodes\n");
}

// ---------------------------------------------------------------- message lists

TEST(TextFileMessages, PrefixesFileAndLine) {
  Jy::TextFileMessages m;
  EXPECT_TRUE(m.fileName.isNull());
  EXPECT_EQ(m.line, 0);
  m.fileName = "cfg.txt";
  m.add(PureString("cannot open file"));
  m.line = 12;
  m.add(PureString("syntax error"));
  m.line = -1;
  m.add(PureString("last"));
  // A line number above zero adds ":line" after the file name; zero and -1 leave it out.
  EXPECT_EQ(m.messages, "cfg.txt: cannot open file\ncfg.txt:12: syntax error\ncfg.txt: last\n");

  m.destroy();
  EXPECT_TRUE(m.fileName.isNull());
  EXPECT_TRUE(m.messages.isNull());
  EXPECT_EQ(m.line, 0);
  m.add(PureString("again"));
  // After destroy the file name is null, so the prefix is empty and the message still starts with
  // ": ".
  EXPECT_EQ(m.messages, ": again\n");
}

TEST(TextFileMessages, ManyMessagesKeepEveryByteAndATextReplacedBetweenThemIsKept) {
  Jy::TextFileMessages m;
  m.fileName = "f";
  std::string expected;
  // 5000 messages grow the text well beyond any small buffer; every byte must be kept, in order.
  for (int i = 1; i <= 5000; ++i) {
    m.line = i;
    m.add(PureString("e"));
    expected += "f:" + std::to_string(i) + ": e\n";
  }
  EXPECT_EQ(std::string(m.messages.data, static_cast<std::size_t>(m.messages.length)), expected);
  // Whoever sets the text themselves gets it kept, and later messages after it.
  m.messages = "own\n";
  m.line = 0;
  m.add(PureString("next"));
  EXPECT_EQ(m.messages, "own\nf: next\n");
  Jy::TextFileMessages copy = m;
  copy.add(PureString("copied"));
  EXPECT_EQ(copy.messages, "own\nf: next\nf: copied\n");
  // The copy has its own text: adding to it leaves the original unchanged.
  EXPECT_EQ(m.messages, "own\nf: next\n");
}

}  // namespace
