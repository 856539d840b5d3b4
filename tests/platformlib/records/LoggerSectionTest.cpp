/*
 * Tests LoggerSection, a section holding a log-file flag, a log level and a list of channel name
 * and level pairs, together with LogChannelProperty, which handles one pair. The binary form
 * checked here is a version byte, the flag byte, a one-byte level, a four-byte big-endian channel
 * count, then each channel as a zero-terminated name and a one-byte level. Tests cover default
 * bytes, round trips, damaged input, the name:Level text form and its hash, config save and load
 * through the serializer registry, and what a failed load leaves behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platformlib/records/LoggerSection.h"
#include "tests/platformlib/records/TestSupport.h"

using namespace PlatformLib;
using namespace RecordTest;

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// Builds a pair whose first member is the channel name and whose second is its level.
LogChannel Channel(const char* name, eLogChanelLevel level) {
  LogChannel channel;
  channel.first = name;
  channel.second = level;
  return channel;
}

const LogChannelProperty kPair;

TEST(LoggerSection, DefaultRecordBytes) {
  LoggerSection logger;
  // The 7 bytes are version 1, UseLogFile 1, level Release as 0, and a four-byte count of 0.
  EXPECT_EQ(logger.GetDataSize(), 7u);
  EXPECT_EQ(Written(logger), (Bytes_t{1, 1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(*logger.GetUseLogFile());
  EXPECT_EQ(*logger.GetLevel(), eLogLevelRelease);
  EXPECT_EQ(logger.GetChannels()->count, 0);

  // Made without a reset it still holds the defaults.
  LoggerSection unreset("u", false);
  EXPECT_EQ(Written(unreset), (Bytes_t{1, 1, 0, 0, 0, 0, 0}));
}

TEST(LoggerSection, ChannelBytes) {
  LoggerSection logger;
  LogChannelList channels;
  channels.add(Channel("abc", eLogChanelLevelFull));
  logger.SetChannels(channels);
  logger.SetLevel(eLogLevelDebug);
  logger.SetUseLogFile(false);
  // 12 bytes = 7 fixed + "abc" with its terminator (4) + one level byte; the flag is now 0, Debug
  // is written as 2, the count is 0,0,0,1 and Full is 3.
  EXPECT_EQ(logger.GetDataSize(), 12u);
  EXPECT_EQ(Written(logger), (Bytes_t{1, 0, 2, 0, 0, 0, 1, 'a', 'b', 'c', 0, 3}));

  // An empty name is its terminator alone.
  channels.add(Channel("", eLogChanelLevelMinimal));
  logger.SetChannels(channels);
  // This adds 2 bytes: the lone terminator and the Minimal level byte 1.
  EXPECT_EQ(logger.GetDataSize(), 14u);
  const Bytes_t bytes = Written(logger);
  EXPECT_EQ(Bytes_t(bytes.end() - 2, bytes.end()), (Bytes_t{0, 1}));

  ReadBuffer reader = ReaderOf(bytes);
  LoggerSection back;
  ASSERT_TRUE(back.Read(reader));
  // Reading the 14 bytes and writing them again reproduces them exactly.
  EXPECT_EQ(Written(back), bytes);
  ASSERT_EQ(back.GetChannels()->count, 2);
  EXPECT_EQ(Text((*back.GetChannels())[0].first), "abc");
  EXPECT_EQ((*back.GetChannels())[1].second, eLogChanelLevelMinimal);
}

TEST(LoggerSection, DamagedRecordsFail) {
  struct Case {
    const char* what;
    Bytes_t bytes;
    bool read;
  };
  // Each damaged case changes one thing from the whole record: a version other than 1, input cut
  // at a field, a level with no row (3 for the log level, 4 for a channel), or a count larger than
  // the channels present, up to 0xFFFFFFFF.
  const Case cases[] = {
      {"whole", {1, 1, 2, 0, 0, 0, 1, 'a', 0, 3}, true},
      {"version 2", {2, 1, 0, 0, 0, 0, 0}, false},
      {"no bytes", {}, false},
      {"no level", {1, 1}, false},
      {"level without a row", {1, 1, 3, 0, 0, 0, 0}, false},
      {"count cut short", {1, 1, 0, 0, 0, 0}, false},
      {"channel level without a row", {1, 1, 0, 0, 0, 0, 1, 'a', 0, 4}, false},
      {"channel level missing", {1, 1, 0, 0, 0, 0, 1, 'a', 0}, false},
      {"count beyond the data", {1, 1, 0, 0, 0, 0, 9, 'a', 0, 3}, false},
      {"huge count", {1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadBuffer reader = ReaderOf(c.bytes);
    LoggerSection logger;
    EXPECT_EQ(logger.Read(reader), c.read);
  }
}

TEST(PairProperty, ParsesNameColonLevel) {
  struct Case {
    const char* text;
    const char* name;
    eLogChanelLevel level;
    bool parsed;
  };
  // The text splits at the colon into name and level. Every failing case still writes the name
  // part and sets the level to Off, so the old pair never survives; a second colon fails, while an
  // empty name and a space inside the name are accepted.
  const Case cases[] = {
      {"abc:Full", "abc", eLogChanelLevelFull, true},
      {"abc:Minimal", "abc", eLogChanelLevelMinimal, true},
      {"abc", "abc", eLogChanelLevelOff, false},
      {"abc:full", "abc", eLogChanelLevelOff, false},
      {"abc:Full:x", "abc", eLogChanelLevelOff, false},
      {"abc:", "abc", eLogChanelLevelOff, false},
      {"abc:2", "abc", eLogChanelLevelOff, false},
      {":Full", "", eLogChanelLevelFull, true},
      {"", "", eLogChanelLevelOff, false},
      {"a b:Off", "a b", eLogChanelLevelOff, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Seeded with old and Medium, so both halves show what each parse writes.
    LogChannel pair = Channel("old", eLogChanelLevelMedium);
    EXPECT_EQ(kPair.ParseValue(c.text, pair), c.parsed);
    EXPECT_EQ(Text(pair.first), c.name);
    EXPECT_EQ(pair.second, c.level);
    EXPECT_EQ(kPair.IsValidText(c.text), c.parsed);
  }
}

TEST(PairProperty, TextValidityHashAndSignature) {
  EXPECT_EQ(Text(kPair.GetSignature()), "Pair");
  // Name and level name are joined by a colon; a level with no row, such as 9, leaves the level
  // part empty.
  EXPECT_EQ(Text(kPair.ValueToString(Channel("abc", eLogChanelLevelMinimal))), "abc:Minimal");
  EXPECT_EQ(Text(kPair.ValueToString(Channel("abc", static_cast<eLogChanelLevel>(9)))), "abc:");
  EXPECT_EQ(Text(kPair.ValueToString(Channel("", eLogChanelLevelFull))), ":Full");

  EXPECT_TRUE(kPair.IsValidValue(Channel("abc", eLogChanelLevelFull)));
  EXPECT_TRUE(kPair.IsValidValue(Channel("", eLogChanelLevelFull)));
  // Level 4 has no row, so the pair is invalid.
  EXPECT_FALSE(kPair.IsValidValue(Channel("abc", static_cast<eLogChanelLevel>(4))));
  // The default-constructed name fails validity even with a valid level, while the empty name ""
  // above passes.
  LogChannel unset;
  unset.second = eLogChanelLevelFull;
  EXPECT_FALSE(kPair.IsValidValue(unset));

  Hash fed;
  const LogChannel channel = Channel("ab", eLogChanelLevelMedium);
  kPair.AddToHash(fed, &channel);
  Hash expected;
  // The name's characters are fed without a terminator, then the level as four bytes least
  // significant first: Medium is 2, 0, 0, 0.
  const std::uint8_t bytes[] = {'a', 'b', 2, 0, 0, 0};
  expected.Add(bytes, 6);
  EXPECT_EQ(fed.GetAsU32(), expected.GetAsU32());
}

TEST(LoggerSection, ConfigTextForm) {
  LoggerSection logger;
  LogChannelList channels;
  channels.add(Channel("abc", eLogChanelLevelFull));
  channels.add(Channel("net", eLogChanelLevelOff));
  logger.SetChannels(channels);
  logger.SetLevel(eLogLevelTest);
  // The saved text keys the section as "Main:Logger", quotes every value, writes the level by name
  // and each channel as name:Level inside a bracketed list.
  const std::string saved = SavedText(logger, "Main");
  EXPECT_EQ(saved,
            "\"Main:Logger\" = {\n\tUseLogFile = \"true\"\n\tLevel = \"Test\"\n\tChannels = [\n"
            "\t\t\"abc:Full\"\n\t\t\"net:Off\"\n\t]\n}\n");

  // Loaded back through the registry by its type name.
  ParsedText parsed(saved);
  Serializer serializer;
  // The serializer creates the section from the Logger type name in the key and files it under
  // Main.
  ASSERT_TRUE(serializer.LoadFromConfig(parsed.Root()));
  RCOReference<LoggerSection> loaded = serializer.GetSection<LoggerSection>("Main");
  ASSERT_FALSE(loaded.IsNull());
  EXPECT_EQ(Written(*loaded), Written(logger));
}

TEST(LoggerSection, ConfigLoadFailures) {
  struct Case {
    const char* what;
    const char* body;
    bool loads;
    eLogLevel level;
    std::int32_t channels;
  };
  // A failed Level text writes Release (0) over the Debug set below, as enum parses do; a failed
  // channel entry is still counted, so "abc:Full" and "net" leave two entries. Struct entries need
  // both members, N and L.
  const Case cases[] = {
      {"struct pairs", "Channels = [\n{\nN = \"abc\"\nL = \"Full\"\n}\n]\n", true, eLogLevelRelease, 1},
      {"unknown level", "Level = \"Verbose\"\n", false, eLogLevelRelease, 0},
      {"level in lower case", "Level = \"debug\"\n", false, eLogLevelRelease, 0},
      {"channel without a level", "Channels = [\n\"abc:Full\"\n\"net\"\n]\n", false, eLogLevelDebug, 2},
      {"struct pair of one member", "Channels = [\n{\nN = \"abc\"\n}\n]\n", false, eLogLevelDebug, 1},
      {"colon inside a name", "Channels = [\n\"a:b:Full\"\n]\n", false, eLogLevelDebug, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParsedText parsed(std::string("\"L:Logger\" = {\n") + c.body + "}\n");
    LoggerSection logger;
    logger.SetLevel(eLogLevelDebug);
    EXPECT_EQ(logger.LoadFromConfig(parsed.Root().FirstChild()), c.loads);
    // Only the bodies that start with a Level line have their level checked.
    if (!c.loads && std::string(c.body).rfind("Level", 0) == 0) {
      EXPECT_EQ(*logger.GetLevel(), c.level);
    }
    EXPECT_EQ(logger.GetChannels()->count, c.channels);
  }
}

TEST(LoggerSection, StructPairLoadsLikeItsText) {
  // A struct entry with N and L and a name:Level text can share one list and load to the same kind
  // of pair.
  ParsedText parsed("\"L:Logger\" = {\nChannels = [\n{\nN = \"abc\"\nL = \"Medium\"\n}\n\"x:Full\"\n]\n}\n");
  LoggerSection logger;
  ASSERT_TRUE(logger.LoadFromConfig(parsed.Root().FirstChild()));
  ASSERT_EQ(logger.GetChannels()->count, 2);
  EXPECT_EQ(Text((*logger.GetChannels())[0].first), "abc");
  EXPECT_EQ((*logger.GetChannels())[0].second, eLogChanelLevelMedium);
  EXPECT_EQ((*logger.GetChannels())[1].second, eLogChanelLevelFull);
}

TEST(LoggerSection, RegisteredByItsTypeName) {
  // A section made from the type name Logger gets LoggerSection's descriptor and writes the
  // default bytes.
  RCOReference<Section> made = Section::Create("Logger", "x", true);
  ASSERT_FALSE(made.IsNull());
  EXPECT_EQ(made->GetDesc(), &LoggerSection::GetDescStatic());
  EXPECT_EQ(Written(*made), (Bytes_t{1, 1, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(LoggerSection::m_LoggerSectionRegistered);
  const SectionDesc& desc = LoggerSection::GetDescStatic();
  // Three properties in order: UseLogFile, the level as Enum<eLogLevel>, and the channel list as
  // an Array.
  ASSERT_EQ(desc.properties.count, 3);
  EXPECT_EQ(Text(desc.properties[0]->GetName()), "UseLogFile");
  EXPECT_EQ(Text(desc.properties[1]->GetSignature()), "Enum<eLogLevel>");
  EXPECT_EQ(Text(desc.properties[2]->GetSignature()), "Array");
}

}  // namespace
