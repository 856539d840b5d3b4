/*
 * Tests Scenario::Parse, which reads a text of Name = value blocks into a Scenario. Parse sets
 * only what the text names and leaves the defaults everywhere else. It refuses a bad value with an
 * error that holds the dotted name of the key. The last test covers FrameDecoder, which joins
 * Frame-built messages from pieces of any size and refuses everything once a bad header has broken
 * the stream.
 */
#include "tools/localserver/Scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/localserver/FrameCodec.h"

namespace {

using LocalServer::Scenario;

TEST(Scenario, ATextSetsWhatItNamesOverTheDefaults) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(
      Scenario::Parse("SetTitleID = { Location = [\"HU\" \"Budapest\"] Seed = 77 Text = \"Hello there\" }\n"
                      "HeartbeatSeconds = 5\n"
                      "Results = { Register = [67] Signin = [66 0] }\n"
                      "Faults = { Split = 1 DropAfter = 3 }\n"
                      "Accounts = { Disabled = [1 3] }\n",
                      scenario, error))
      << error;
  EXPECT_EQ(scenario.location1, "HU");
  EXPECT_EQ(scenario.location2, "Budapest");
  EXPECT_EQ(scenario.seed, 77u);
  EXPECT_EQ(scenario.text, "Hello there");
  EXPECT_EQ(scenario.heartbeatSeconds, 5.0);
  // Register's results go under key 0 and Signin's under key 1, each as a queue in the written
  // order; a kind the text does not name gets no key at all.
  EXPECT_EQ(scenario.forced[0], (std::deque<int>{67}));
  EXPECT_EQ(scenario.forced[1], (std::deque<int>{66, 0}));
  EXPECT_EQ(scenario.forced.count(5), 0u);
  EXPECT_TRUE(scenario.faults.split);
  EXPECT_FALSE(scenario.faults.merge);
  EXPECT_EQ(scenario.faults.dropAfter, 3);
  // DropAfter was given as 3, but StallAfter was not named, so it keeps the default of -1.
  EXPECT_EQ(scenario.faults.stallAfter, -1);
  EXPECT_EQ(scenario.disabledUsers, (std::vector<std::uint64_t>{1, 3}));

  Scenario defaults;
  ASSERT_TRUE(Scenario::Parse("", defaults, error)) << error;
  // With an empty text, every field keeps its default: a heartbeat of 20 seconds, no forced
  // results, no disabled users.
  EXPECT_EQ(defaults.heartbeatSeconds, 20.0);
  EXPECT_TRUE(defaults.forced.empty());
  EXPECT_TRUE(defaults.disabledUsers.empty()) << "no account is disabled unless told";
}

TEST(Scenario, TransactionScriptsAreReadPerServiceLetter) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(Scenario::Parse(
      "Transactions = { Start = \"NoFlag\" UploadResult = 16\n"
      "  S = { Result = 0 Payload = \"rows\" MoreData = 2 StreamPiece = 100 DropPiece = 1 }\n"
      "  P = { Result = 208 Silent = 1 Reset = 1 Garbage = \"WrongNonce\" Push = [7 \"news\"] } }\n",
      scenario, error))
      << error;
  const LocalServer::TransactionScript& t = scenario.transactions;
  EXPECT_EQ(t.start, LocalServer::StartReply::NoFlag);
  EXPECT_EQ(t.uploadResult, 16);
  ASSERT_EQ(t.services.size(), 2u);
  const LocalServer::ServiceScript& s = t.services.at('S');
  // S names a Payload and has echo off; P names none and has echo on.
  EXPECT_FALSE(s.echo);
  EXPECT_EQ(s.payload, "rows");
  EXPECT_EQ(s.moreData, 2);
  EXPECT_EQ(s.streamPiece, 100);
  EXPECT_EQ(s.dropPiece, 1);
  const LocalServer::ServiceScript& p = t.services.at('P');
  EXPECT_TRUE(p.echo);
  EXPECT_EQ(p.result, 208);
  EXPECT_TRUE(p.silent);
  EXPECT_TRUE(p.reset);
  EXPECT_EQ(p.garbage, "WrongNonce");
  // Push = [7 "news"] splits into the listener 7 and the body "news"; S names no Push, so its
  // listener stays -1.
  EXPECT_EQ(p.pushListener, 7);
  EXPECT_EQ(p.pushBody, "news");
  EXPECT_EQ(s.pushListener, -1);

  Scenario defaults;
  ASSERT_TRUE(Scenario::Parse("", defaults, error)) << error;
  EXPECT_EQ(defaults.transactions.start, LocalServer::StartReply::Accept);
  EXPECT_TRUE(defaults.transactions.services.empty());
}

// The names are dotted paths, block.key or Transactions.letter.key; a text that cannot be parsed
// at all is named "scenario". Values refused here include 0 seconds, 256 as a result, -2 for
// StallAfter and 0 as a user.
TEST(Scenario, BadValuesAreRefusedWithTheirName) {
  const struct {
    const char* text;
    const char* named;
  } cases[] = {
      {"SetTitleID = { Location = [\"HU\"] }", "SetTitleID.Location"},
      {"SetTitleID = { Seed = -1 }", "SetTitleID.Seed"},
      {"HeartbeatSeconds = 0", "HeartbeatSeconds"},
      {"Results = { Signin = [256] }", "Results.Signin"},
      {"Results = { Register = [x] }", "Results.Register"},
      {"Faults = { Silent = 2 }", "Faults.Silent"},
      {"Faults = { StallAfter = -2 }", "Faults.StallAfter"},
      {"Faults = {", "scenario"},
      {"Transactions = { Start = \"Maybe\" }", "Transactions.Start"},
      {"Transactions = { S = { Result = 300 } }", "Transactions.S.Result"},
      {"Transactions = { P = { Garbage = \"Noise\" } }", "Transactions.P.Garbage"},
      {"Transactions = { S = { StreamPiece = 70000 } }", "Transactions.S.StreamPiece"},
      {"Transactions = { S = { Push = [256 \"x\"] } }", "Transactions.S.Push"},
      {"Accounts = { Disabled = [0] }", "Accounts.Disabled"},
      {"Accounts = { Disabled = [\"Ann\"] }", "Accounts.Disabled"},
  };
  for (const auto& c : cases) {
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(Scenario::Parse(c.text, scenario, error)) << c.text;
    // Only part of the message is checked: it must contain the name; the wording is free.
    EXPECT_NE(error.find(c.named), std::string::npos) << c.text << ": " << error;
  }
}

TEST(FrameCodec, FramesAreCutFromAnyPiecesAndABadHeaderBreaksTheStream) {
  const std::string stream =
      LocalServer::Frame("first", 1) + LocalServer::Frame("2", 1) + LocalServer::Frame("third", 16);
  LocalServer::FrameDecoder decoder;
  std::vector<std::string> messages;
  // Bytes go in one at a time, so every header and body arrives split; Feed keeps returning true
  // while the stream is sound.
  for (char byte : stream) ASSERT_TRUE(decoder.Feed(std::string(1, byte), messages));
  EXPECT_EQ(messages, (std::vector<std::string>{"first", "2", "third"}));
  EXPECT_EQ(decoder.GetPendingCount(), 0u);
  EXPECT_EQ(LocalServer::Frame("third", 16).size() % 16, 0u);
  // The length 8 is passed explicitly because the text starts with a zero byte, where a plain C
  // string would end.
  EXPECT_FALSE(decoder.Feed(std::string("\x00\x05\x10xxxxx", 8), messages));
  EXPECT_TRUE(decoder.IsBroken());
  // Once broken, even a well-formed frame is refused, and no message is added after the first
  // three.
  EXPECT_FALSE(decoder.Feed(LocalServer::Frame("later", 1), messages));
  EXPECT_EQ(messages.size(), 3u);
}

}  // namespace
