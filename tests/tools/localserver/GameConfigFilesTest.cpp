/*
 * Tests WithGameConfigAddress and GameConfigPath. WithGameConfigAddress puts a Game_config_url
 * entry first in the GameParameters list of the T:TelemetryClient block, or creates the block or
 * list when it is missing. When it refuses, it leaves the text as it was. GameConfigPath names a
 * file by the digest of its contents.
 */
#include "tools/localserver/GameConfigFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GameConfigFiles, TheAddressJoinsTheTelemetryConfigurationsGameParameters) {
  const std::string url = "http://127.0.0.1:8/gameconfig_0123.jyp";
  const std::string entry = "Game_config_url = \"" + url + "\"";
  struct Case {
    const char* name;
    std::string config;
    bool ok;
    std::string expected;
  };
  // In each success the entry is put right after the list's opening bracket plus one space, and
  // the whitespace already there is kept; a new list goes at the start of the block.
  const Case cases[] = {
      {"no configuration", "", true, "T:TelemetryClient = { GameParameters = [ " + entry + " ] }"},
      {"beside the scenario's parameters", "T:TelemetryClient = { GameParameters = [ A = \"1\" ] }", true,
       "T:TelemetryClient = { GameParameters = [ " + entry + " A = \"1\" ] }"},
      {"spaces and lines around the equals sign", "T:TelemetryClient = {\nGameParameters\n=\n[\n] }", true,
       "T:TelemetryClient = {\nGameParameters\n=\n[ " + entry + "\n] }"},
      {"a new list", "T:TelemetryClient = { Limit = 3 }", true,
       "T:TelemetryClient = { GameParameters = [ " + entry + " ] Limit = 3 }"},
      {"a name that is no key", "T:TelemetryClient = { X = \"GameParameters\" }", true,
       "T:TelemetryClient = { GameParameters = [ " + entry + " ] X = \"GameParameters\" }"},
      {"no client block", "T:Other = { A = 1 }", false, "T:Other = { A = 1 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string config = c.config;
    // The return value and the edited text are checked together, because a failure must hand the
    // text back unchanged.
    EXPECT_EQ(LocalServer::WithGameConfigAddress(config, url), c.ok);
    EXPECT_EQ(config, c.expected);
  }
}

TEST(GameConfigFiles, AnAddressAQuotedTextCannotHoldIsRefused) {
  // An empty configuration succeeds in the test above, so these refusals come from the address
  // alone: a quote, backslash or newline could not sit inside the entry's double quotes.
  for (const char* address : {"http://a/\"b", "http://a/\\b", "http://a/\nb"}) {
    std::string config;
    EXPECT_FALSE(LocalServer::WithGameConfigAddress(config, address)) << address;
    EXPECT_EQ(config, "");
  }
}

TEST(GameConfigFiles, TheNameCarriesTheContentsDigest) {
  // MD5("abc") = 900150983cd24fb0d6963f7d28e17f72.
  EXPECT_EQ(LocalServer::GameConfigPath("abc"), "/gameconfig_900150983cd24fb0d6963f7d28e17f72.jyp");
  // The second argument takes the place of the default "gameconfig" prefix; the digest part stays
  // the same.
  EXPECT_EQ(LocalServer::GameConfigPath("abc", "cfg"), "/cfg_900150983cd24fb0d6963f7d28e17f72.jyp");
}

}  // namespace
