/*
 * Each test drives a push payload through parsePushCommand and, only if parsing succeeds,
 * dispatchPushCommand into a receiver that writes every call as one text line, then compares the
 * whole list. A failed parse therefore leaves the list empty, with not even the start-flag line.
 * The cases cover every command name with its field counts, names compared ignoring case, number
 * ranges, and payloads lacking their aps flag, command or identifier. parsePushNumber is also
 * checked alone, both for which texts it accepts and for leaving its output untouched when it
 * rejects one.
 */
#include "app/startup/PushNotification.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

// A null string prints as "<null>", so a missing identifier ("Inform <null> a") is told apart from
// an empty text ("Inform N7 "); the text is built from data and length rather than from a
// terminator.
std::string text(const Jy::String& s) {
  return s.isNull() ? std::string("<null>") : std::string(s.data, s.length);
}

// Writes every call down as one line, so a test compares the whole sequence.
struct Recorder : cPushCommandReceiver {
  // Lines are kept in arrival order, so a test also checks that the start flag comes after the
  // operation.
  Strings calls;
  void TableReleased(const Jy::String& id, std::int32_t a, std::int32_t b, const Jy::String& c,
                     const Jy::String& d) override {
    calls.push_back("TableReleased " + text(id) + " " + std::to_string(a) + " " + std::to_string(b) + " " +
                    text(c) + " " + text(d));
  }
  void TexturedInform(const Jy::String& id, const Jy::String& a, std::int32_t b) override {
    calls.push_back("TexturedInform " + text(id) + " " + text(a) + " " + std::to_string(b));
  }
  void OpenURL(const Jy::String& id, const Jy::String& a, const Jy::String& b) override {
    calls.push_back("OpenURL " + text(id) + " " + text(a) + " " + text(b));
  }
  void Inform(const Jy::String& id, const Jy::String& a) override {
    calls.push_back("Inform " + text(id) + " " + text(a));
  }
  // Extras are printed in index order up to extraCount, so the case "a;1;2;3;4;5" shows the count
  // that dispatch passes as four.
  void MultiTableReleased(const Jy::String& id, const Jy::String& a, const Jy::String* extras,
                          std::int32_t extraCount) override {
    std::string line = "MultiTableReleased " + text(id) + " " + text(a);
    for (std::int32_t i = 0; i < extraCount; ++i) line += " " + text(extras[i]);
    calls.push_back(line);
  }
  void ShowBundle(const Jy::String& id, const Jy::String& a) override {
    calls.push_back("ShowBundle " + text(id) + " " + text(a));
  }
  void StartSkillzGame(const Jy::String& id) override { calls.push_back("StartSkillzGame " + text(id)); }
  // The start flag becomes its own line, which is "start no" when run is called with its default
  // false.
  void SetStartWithNotification(bool start) override { calls.push_back(start ? "start yes" : "start no"); }
};

// Sets aps and alert so that only the command and identifier vary; passing nullptr leaves either
// one unset, which models a payload missing that part. The default "N7" is the identifier in every
// expected line.
sPushPayload payload(const char* command, const char* id = "N7") {
  sPushPayload p;
  p.hasAps = true;
  p.alert = "Hello";
  if (command != nullptr) p.command = command;
  if (id != nullptr) p.identifier = id;
  return p;
}

// A new Recorder for each call keeps lines from leaking between cases.
Strings run(const sPushPayload& p, bool start = false) {
  Recorder recorder;
  sPushCommand command;
  if (parsePushCommand(p, command)) dispatchPushCommand(command, start, recorder);
  return recorder.calls;
}

TEST(PushCommand, EachCommandReachesItsOperationThenTheStartFlag) {
  struct Case {
    const char* command;
    Strings calls;
  };
  const Case cases[] = {
      {"NewTableReleasedCommand;12;3;Table c;Text d", {"TableReleased N7 12 3 Table c Text d", "start yes"}},
      {"TexturedInformCommand;pic.png;-4", {"TexturedInform N7 pic.png -4", "start yes"}},
      {"OpenURLCommand;http://x/y?a=1;Title", {"OpenURL N7 http://x/y?a=1 Title", "start yes"}},
      {"InformCommand;Welcome", {"Inform N7 Welcome", "start yes"}},
      {"MultiTableReleasedCommand;first", {"MultiTableReleased N7 first", "start yes"}},
      {"MultiTableReleasedCommand;a;b;c", {"MultiTableReleased N7 a b c", "start yes"}},
      // Only four texts after the first are passed on.
      {"MultiTableReleasedCommand;a;1;2;3;4;5", {"MultiTableReleased N7 a 1 2 3 4", "start yes"}},
      {"ShowBundleCommand;bundle;ignored", {"ShowBundle N7 bundle", "start yes"}},
      {"StartSkillzGameCommand", {"StartSkillzGame N7", "start yes"}},
      {"StartSkillzGameCommand;x;y", {"StartSkillzGame N7", "start yes"}},
      // Names compare ignoring case; empty texts are texts.
      {"informcommand;hi", {"Inform N7 hi", "start yes"}},
      {"INFORMCOMMAND;", {"Inform N7 ", "start yes"}},
      {"NewTableReleasedCommand;1;-2147483648;;", {"TableReleased N7 1 -2147483648  ", "start yes"}},
      {"NewTableReleasedCommand; 2147483647 ;0;c;d", {"TableReleased N7 2147483647 0 c d", "start yes"}},
  };
  // Streaming the command text names the failing case in the test output.
  for (const Case& c : cases) EXPECT_EQ(run(payload(c.command), true), c.calls) << c.command;
}

TEST(PushCommand, MalformedCommandsCallNothing) {
  const char* const commands[] = {
      "",                                     // no command name
      ";InformCommand;x",                     // empty first field
      "UnknownCommand;x",                     //
      "InformCommand",                        // too few fields
      "InformCommand;a;b",                    // too many
      "TexturedInformCommand;a",              //
      "TexturedInformCommand;a;b;c",          //
      "TexturedInformCommand;a;seven",        // number field not a number
      "TexturedInformCommand;a;",             // empty number field
      "TexturedInformCommand;a;12abc",        //
      "TexturedInformCommand;a;2147483648",   // beyond 32 bits
      "TexturedInformCommand;a;-2147483649",  //
      "TexturedInformCommand;a;99999999999999999999999",
      "OpenURLCommand;a",                   //
      "NewTableReleasedCommand;0;1;c;d",    // the table number must be at least 1
      "NewTableReleasedCommand;-5;1;c;d",   //
      "NewTableReleasedCommand;1;1;c",      //
      "NewTableReleasedCommand;1;1;c;d;e",  //
      "NewTableReleasedCommand;1;x;c;d",    //
      "MultiTableReleasedCommand",          // needs its first text
      "ShowBundleCommand",                  //
      "InformCommandX;a",                   // a longer name is another name
      "Inform;a",                           // a prefix is another name
  };
  // An empty list means that neither an operation nor the start flag was dispatched.
  for (const char* command : commands) EXPECT_EQ(run(payload(command), true), Strings{}) << command;
}

TEST(PushCommand, PayloadsWithoutTheirPartsCallNothing) {
  sPushPayload noAps = payload("InformCommand;a");
  noAps.hasAps = false;
  EXPECT_EQ(run(noAps), Strings{});
  EXPECT_EQ(run(payload(nullptr)), Strings{});
  // A release needs the identifier; the other commands pass a missing one on.
  EXPECT_EQ(run(payload("NewTableReleasedCommand;1;2;c;d", nullptr)), Strings{});
  // The extra parentheses stop the comma inside the braced list from splitting the macro's
  // arguments.
  EXPECT_EQ(run(payload("InformCommand;a", nullptr)), (Strings{"Inform <null> a", "start no"}));
}

TEST(PushCommand, NumbersAreWholeDecimalsWithinThirtyTwoBits) {
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  };
  // Surrounding whitespace, a single sign and leading zeros are accepted; inner spaces, hex,
  // fractions, doubled signs and values one past either 32-bit limit are rejected.
  const Case cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+7", true, 7},
      {"  42\t", true, 42},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {" ", false, 0},
      {"1 2", false, 0},
      {"0x10", false, 0},
      {"1.5", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // This sentinel shows that a rejected text leaves value alone: for "2147483648", value must
    // still be 12345 afterwards.
    std::int32_t value = 12345;
    EXPECT_EQ(parsePushNumber(Jy::PureString(c.text), value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
  }
}

}  // namespace
