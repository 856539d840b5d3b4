// Every section of the profile read in each of its stored versions and sizes,
// from images written field by field by the profile tool; after each tested
// section an account section shows that the parse went on.
#include "content/ProfileSections.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "content/PushNotificationManager.h"
#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "jy/io/FileSystem_General.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/content/ProfileTestSupport.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

using ProfileTest::Bytes;
using ProfileTest::Concat;
using ProfileTest::Load;
namespace PT = ProfileTool;

// The marker section after the one under test.
Bytes Marker(std::int64_t userId = 77) {
  PT::Account account;
  account.userId = userId;
  // Version 10 is the newest account layout read below, and only its user id is set, so reading 77
  // back shows that this section was reached and parsed.
  return PT::aaSection(10, account);
}

// The image of one section followed by the marker section; true when the
// marker arrived (the parse went on after the section).
bool LoadWithMarker(UserProfile& profile, const Bytes& section) {
  // The load is expected to succeed even when the section under test falls back, so the return
  // value reports only whether the parser found the marker after it.
  EXPECT_TRUE(Load(profile, PT::image(Concat({section, Marker()}))));
  return profile.GetUserID() == 77;
}

TEST(ProfileSections, UnknownIdsAreSkippedBySizeBetweenKnownOnes) {
  // The profile reads no section with id 99, so the parser has to skip its nine payload bytes by
  // the stored size for the marker to line up.
  const Bytes unknown = PT::section(99, 3, Bytes(9, 0xEE));
  // A version of -1 makes the tool write no version word; the negative id is still skipped by its
  // size.
  const Bytes noVersion = PT::section(-5, -1, Bytes(2, 0xEE));
  UserProfile profile;
  ASSERT_TRUE(
      Load(profile, PT::image(Concat({PT::sfxSection({0.1f, 0.2f, 0.3f}), unknown, noVersion, Marker()}))));
  // The third float of the sfx section is the music volume, so 0.3 shows that section was read
  // before the two unknown ones were skipped.
  EXPECT_FLOAT_EQ(profile.musicVolume(), 0.3f);
  EXPECT_EQ(profile.GetUserID(), 77);
  // Skipping sections the profile does not know is not treated as damage.
  EXPECT_FALSE(profile.isCorrupt());
}

TEST(ProfileSections, ASectionWithAnotherVersionOrSizeFallsBackAndTheParseGoesOn) {
  struct Case {
    const char* what;
    Bytes section;
  };
  const Bytes sfxData = {0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3E, 0, 0, 0x80, 0x3E};  // three 0.25
  // Only version 1 with exactly twelve payload bytes is readable; each case breaks the version,
  // the payload length or the size field. A fourth argument overrides the size the tool would
  // compute.
  const Case cases[] = {
      {"unknown version", PT::section(4, 2, sfxData)},
      {"longer", PT::section(4, 1, Concat({sfxData, Bytes(4, 0)}))},
      {"shorter", PT::section(4, 1, Bytes(sfxData.begin(), sfxData.end() - 1))},
      {"size without version", PT::section(4, -1, Bytes{4}, 1)},
      {"negative size", PT::section(4, -1, Bytes(), -8)},
  };
  for (const Case& c : cases) {
    UserProfile profile;
    // 0.9 is set first, so reading kDefaultVolume afterwards proves a reset happened and not that
    // an earlier value was kept.
    profile.setSfxVolume(0.9f);
    EXPECT_TRUE(LoadWithMarker(profile, c.section)) << c.what;
    EXPECT_FLOAT_EQ(profile.sfxVolume(), UserProfileSFXSection::kDefaultVolume) << c.what;
    // A fallback counts as unchanged, so loading a bad section does not schedule a save by itself.
    EXPECT_FALSE(profile.sfx.IsChanged()) << c.what;
  }
  // A size beyond the file: the section is not read, the file ends there.
  UserProfile profile;
  profile.setSfxVolume(0.9f);
  // 0x7FFFFFFF is the largest positive signed 32-bit size, so this case is a size past the end and
  // not a negative one like the last case above.
  ASSERT_TRUE(Load(profile, PT::image(PT::section(4, 1, sfxData, 0x7FFFFFFF))));
  EXPECT_FLOAT_EQ(profile.sfxVolume(), UserProfileSFXSection::kDefaultVolume);
}

TEST(ProfileSections, StoredVolumesAndStrengthsOutsideTheirRangeAreTakenInsideIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  UserProfile profile;
  ASSERT_TRUE(Load(
      profile, PT::image(Concat({PT::sfxSection({nan, 2.0f, -infinity}), PT::settings3dSection(1, nan)}))));
  // NaN and negative infinity are not clamped to an end of the range but replaced by
  // kDefaultVolume, while a finite 2.0 for the physical volume is clamped to 1.0.
  EXPECT_FLOAT_EQ(profile.sfxVolume(), UserProfileSFXSection::kDefaultVolume);
  EXPECT_FLOAT_EQ(profile.physicalSfxVolume(), 1.0f);
  EXPECT_FLOAT_EQ(profile.musicVolume(), UserProfileSFXSection::kDefaultVolume);
  // A NaN 3D strength reads as 1.0.
  EXPECT_FLOAT_EQ(profile.settings3d.values.strength, 1.0f);
  // What was loaded counts as saved: no endless saves of an odd file.
  EXPECT_FALSE(profile.sfx.IsChanged());
  EXPECT_FALSE(profile.settings3d.IsChanged());
}

TEST(ProfileSections, FlagsHaveNoVersionAndTakeTheWordsTheSizeHolds) {
  struct Case {
    Bytes section;
    std::uint32_t word;
  };
  const Case cases[] = {
      {PT::flagsSection(0x80000001u), 0x80000001u},
      {PT::section(2, -1, {1, 0, 0, 0, 2, 0, 0, 0}), 1},  // a second word is skipped
      {PT::section(2, -1, {7, 7}), 0},                    // less than a word
      {PT::section(2, -1, {}), 0},
  };
  for (const Case& c : cases) {
    UserProfile profile;
    // 0xFFFF is set first, so every expected word shows an overwrite: a payload shorter than four
    // bytes, or an empty one, leaves 0 and not the preset.
    profile.flags.SetWord(0xFFFF);
    EXPECT_TRUE(LoadWithMarker(profile, c.section));
    EXPECT_EQ(profile.flags.GetWord(), c.word);
  }
  UserProfile profile;
  profile.flags.SetWord(5);
  // buildFileImage writes the whole profile into the writer's byte array and setValuesFrom parses
  // it back, so this checks that the flags word survives a save and a load.
  ProfileWriter written;
  profile.buildFileImage(written);
  UserProfile read;
  ASSERT_TRUE(read.setValuesFrom(written.bytes.items, written.bytes.count));
  EXPECT_EQ(read.flags.GetWord(), 5u);
}

TEST(ProfileSections, ArcadeEffectsKeepThresholdsAndAStoredZeroMeansNoMajorPopups) {
  struct Case {
    PT::ArcadeFX stored;
    bool trail;
    bool notices;
    std::int32_t popup, major;
  };
  // The stored fields are trail, notices, popup score and major score. A stored major of 0 becomes
  // 0x7FFFFFFF, a popup of 0 or -1 is kept as it is, and a trail of 2 reads as off.
  const Case cases[] = {
      {{0, 1, 0, 0}, false, true, 0, 0x7FFFFFFF},
      {{1, 0, 5000, 0}, true, false, 5000, 0x7FFFFFFF},
      {{2, 1, 20, 300}, false, true, 20, 300},  // a boolean is true only as 1
      {{1, 1, -1, 7}, true, true, -1, 7},
  };
  for (const Case& c : cases) {
    UserProfile profile;
    EXPECT_TRUE(LoadWithMarker(profile, PT::arcadeFxSection(c.stored)));
    EXPECT_EQ(profile.ballTrailEnabled(), c.trail);
    EXPECT_EQ(profile.competitionNotifyEnabled(), c.notices);
    EXPECT_EQ(profile.popupScore(), c.popup);
    EXPECT_EQ(profile.majorPopupScore(), c.major);
  }
  UserProfile profile;
  // Nine zero bytes are not the arcade layout, so the defaults apply, among them a major popup
  // score of 1000000.
  EXPECT_TRUE(LoadWithMarker(profile, PT::section(3, 1, Bytes(9, 0))));  // another size
  EXPECT_EQ(profile.majorPopupScore(), 1000000);
  // DisableArcadeFX turns off the trail and the notices and zeroes the popup score, but leaves the
  // major score at 1000000.
  profile.arcadeFx.DisableArcadeFX();
  EXPECT_FALSE(profile.ballTrailEnabled());
  EXPECT_FALSE(profile.competitionNotifyEnabled());
  EXPECT_EQ(profile.popupScore(), 0);
  // Reset with false turns the trail back on and restores popup 1 and major 1000000, but does not
  // switch the notices on.
  profile.resetArcadeFXToDefault(false);
  EXPECT_TRUE(profile.ballTrailEnabled());
  EXPECT_FALSE(profile.competitionNotifyEnabled());
  EXPECT_EQ(profile.popupScore(), 1);
  EXPECT_EQ(profile.majorPopupScore(), 1000000);
  profile.resetArcadeFXToDefault(true);
  EXPECT_TRUE(profile.competitionNotifyEnabled());
  // Not asked, switched-on notices stay on.
  profile.setPopupScore(5);
  // A reset without the flag leaves notices that are already on as they are, while the popup score
  // still goes from 5 back to 1.
  profile.resetArcadeFXToDefault(false);
  EXPECT_TRUE(profile.competitionNotifyEnabled());
  EXPECT_EQ(profile.popupScore(), 1);
}

TEST(ProfileSections, StereoAndHudSectionsKeepTheirValues) {
  UserProfile profile;
  // The default is stereo on and HUD layout 0x6010; both are checked before the load so that the
  // changes afterwards are visible.
  EXPECT_TRUE(profile.settings3d.values.stereo);
  EXPECT_EQ(profile.tableHudLayout(), 0x6010);
  ASSERT_TRUE(LoadWithMarker(
      profile, Concat({PT::settings3dSection(0, 2.5f), PT::tableHudSection({4, 200, 0xA010})})));
  EXPECT_FALSE(profile.settings3d.values.stereo);
  EXPECT_FLOAT_EQ(profile.settings3d.values.strength, 2.5f);
  EXPECT_EQ(profile.safeframeX(), 4);
  EXPECT_EQ(profile.safeframeY(), 200);
  EXPECT_EQ(profile.tableHudLayout(), static_cast<std::int16_t>(0xA010)) << "a signed 16-bit word";
  // The reset returns the layout to 0x6010 and does not touch the safe-frame values.
  profile.resetTableHudLayoutToDefault();
  EXPECT_EQ(profile.tableHudLayout(), 0x6010);
  UserProfile wrong;
  EXPECT_TRUE(LoadWithMarker(wrong, PT::section(5, 1, Bytes(4, 0))));
  EXPECT_TRUE(wrong.settings3d.values.stereo);
}

TEST(ProfileSections, ControlSectionsOfEveryVersionLoad) {
  PT::Control stored;
  const std::uint8_t codes[] = {16, 13, 11, 7, 3, 6, 12};
  std::copy(std::begin(codes), std::end(codes), stored.codes);
  stored.reserved = 0xAB;
  stored.nudgeSensitivity = 0.3f;
  stored.vibration = 1;
  stored.rumbleSensitivity = 0.5f;
  stored.rumble = 1;
  stored.armSensitivity = 0.25f;
  struct Case {
    Bytes section;
    bool taken;
    float rumbleSensitivity;
    bool rumble;
    float armSensitivity;
  };
  // Version 2 has no rumble fields and version 3 has no arm sensitivity, so these cases show which
  // of the preset values survive.
  const Bytes v2 = PT::controlSection(2, stored);
  const Case cases[] = {
      {PT::controlSection(5, stored), true, 0.5f, true, 0.25f},
      {PT::controlSection(4, stored), true, 0.5f, true, 0.25f},
      {PT::controlSection(3, stored), true, 0.5f, true, 0.75f},  // no arm sensitivity: kept
      {v2, true, 0.05f, false, 0.75f},                           // no rumble: 0.05 and off
      {PT::section(8, 2, Concat({Bytes(v2.begin() + 8, v2.end()), Bytes(20, 9)})), true, 0.05f, false, 0.75f},
      {PT::section(8, 5, Bytes(23, 0)), false, 0.05f, true, 0.05f},
      {PT::section(8, 3, Bytes(20, 0)), false, 0.05f, true, 0.05f},
      {PT::section(8, 6, Bytes(24, 0)), false, 0.05f, true, 0.05f},
      {PT::section(8, 1, Bytes(24, 0)), false, 0.05f, true, 0.05f},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    UserProfile profile;
    // The arm sensitivity of 0.75 and vibration off are preset: a version without those fields
    // keeps 0.75, while a refused section resets arm sensitivity to 0.05 and vibration to on.
    profile.SetControl_armSensitivity(0.75f);
    profile.setUseVibration(false);
    EXPECT_TRUE(LoadWithMarker(profile, c.section));
    EXPECT_FLOAT_EQ(profile.control_rumbleSensitivity(), c.rumbleSensitivity);
    EXPECT_EQ(profile.useRumble(), c.rumble);
    EXPECT_FLOAT_EQ(profile.control_armSensitivity(), c.armSensitivity);
    if (c.taken) {
      const std::uint8_t got[] = {profile.control_arms(),         profile.control_nudge(),
                                  profile.control_analogLaunch(), profile.control_digitalLaunch(),
                                  profile.control_viewMode(),     profile.control_slowMotion(),
                                  profile.control_screenLayout()};
      for (int s = 0; s < 7; ++s) EXPECT_EQ(got[s], codes[s]) << "setting " << s;
      EXPECT_FLOAT_EQ(profile.control_nudgeSensitivity(), 0.3f);
      EXPECT_TRUE(profile.useVibration());
      EXPECT_EQ(profile.control.values.reserved, 0xAB) << "kept as stored";
    } else {
      EXPECT_EQ(profile.control_nudge(), 19);
      EXPECT_FLOAT_EQ(profile.control_nudgeSensitivity(), 0.6f);
      EXPECT_TRUE(profile.useVibration()) << "defaults";
    }
    EXPECT_FALSE(profile.control.IsChanged());
  }
}

TEST(ProfileSections, StoredControlCodesOutsideTheirSetsAreTheDefaults) {
  struct Case {
    std::uint8_t codes[7];
    std::uint8_t want[7];
  };
  // The first setting keeps any stored byte, even 200. The others fall back to 19, 12, 0, 2, 15
  // and 15 when the stored code is outside their set, and a code inside it, like the whole third
  // row, is kept.
  const Case cases[] = {
      {{200, 10, 6, 8, 16, 19, 14}, {200, 19, 12, 0, 2, 15, 15}},
      {{0, 7, 13, 16, 8, 255, 10}, {0, 19, 12, 0, 2, 15, 15}},
      {{8, 8, 4, 15, 7, 0, 11}, {8, 8, 4, 15, 7, 0, 11}},
  };
  for (const Case& c : cases) {
    PT::Control stored;
    std::copy(std::begin(c.codes), std::end(c.codes), stored.codes);
    // A NaN nudge sensitivity falls back to the default of 0.6, which is also used when a section
    // is refused.
    stored.nudgeSensitivity = std::numeric_limits<float>::quiet_NaN();
    stored.vibration = 7;  // on only as 1
    UserProfile profile;
    ASSERT_TRUE(LoadWithMarker(profile, PT::controlSection(5, stored)));
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(profile.control.code(static_cast<ControlSetting>(i)), c.want[i]) << "setting " << i;
    EXPECT_FLOAT_EQ(profile.control_nudgeSensitivity(), 0.6f);
    EXPECT_FALSE(profile.useVibration());
  }
}

TEST(ProfileSections, AccountSectionsOfEveryVersionLoad) {
  PT::Account stored;
  stored.reserved = 11;
  // startTip packs a show count in the high 32 bits and a tip id in the low 32 bits, as the
  // StartTips tests read it: here the count is 3 and the id is 4.
  stored.startTip = 0x0000000300000004ull;
  stored.userId = 9;
  stored.orientation = 1;
  stored.ratingCounter = 0xFF;
  for (std::uint8_t& flag : stored.flags) flag = 9;
  struct Case {
    Bytes section;
    std::int64_t userId;
    std::uint64_t rating;
    int flagsStored;  // leading flags read as 9
  };
  const Case cases[] = {
      {PT::aaSection(1, stored), 9, 0, 0},
      {PT::aaSection(3, stored), 9, ~0ull, 0},  // the counter byte 0xFF is -1
      {PT::aaSection(4, stored), 9, ~0ull, 2},
      {PT::aaSection(8, stored), 9, ~0ull, 6},
      {PT::aaSection(9, stored), 9, ~0ull, 7},
      {PT::aaSection(10, stored), 9, 0xFF, 7},
      {PT::section(16, 5, Bytes(10, 0)), 0, 0, 0},  // read without a size check: what is there
      {PT::section(16, 2, Bytes(24, 0)), -1, 0, 0},
      {PT::section(16, 1, Bytes(25, 0)), -1, 0, 0},
      {PT::section(16, 10, Bytes(47, 0)), -1, 0, 0},
      {PT::section(16, 11, Bytes(48, 0)), -1, 0, 0},
  };
  // These are the values of the seven flags when a version does not store them.
  const std::uint8_t defaults[] = {0, 0, 1, 0, 1, 1, 0};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    UserProfile profile;
    // The account section is the one under test here, so an sfx section follows it as the marker
    // instead of Marker().
    const Bytes marker = PT::sfxSection({0.1f, 0.1f, 0.1f});
    ASSERT_TRUE(Load(profile, PT::image(Concat({c.section, marker}))));
    EXPECT_FLOAT_EQ(profile.musicVolume(), 0.1f) << "the parse went on";
    EXPECT_EQ(profile.GetUserID(), c.userId);
    EXPECT_EQ(profile.aa.values.ratingCounter, c.rating);
    for (int f = 0; f < 7; ++f)
      EXPECT_EQ(profile.aa.values.flags[f], f < c.flagsStored ? 9 : defaults[f]) << f;
  }
}

// The catalogue's tip is the global one's: a package with a tip is loaded
// for the test, and one without is loaded after it.
class StartTips : public ::testing::Test {
 protected:
  // The global file system is swapped for the in-memory one, so that gVODHandler.CreateFromFS
  // reads the packages this fixture writes.
  void SetUp() override {
    previous_ = Jy::fileSystem;
    Jy::fileSystem = &files_;
  }
  void TearDown() override {
    // The tip package has to be loaded before previous_ is restored, because it is read from
    // files_. Loading it clears the global catalogue's tip for later tests.
    Load("StartTip = { Stamp = 0 Quanty = 0 Key = \"\" }\n");
    Jy::fileSystem = previous_;
    // The last shown key lives in a process-wide singleton, so it is cleared for the next test.
    Notifications().SetLastShownKey("");
  }
  void Load(const char* config) {
    // Keys are package prefix plus file name; the package needs a version file as well as the
    // Config.cfg that carries the StartTip record.
    files_.files["tip.jyp|version.txt"] = "1";
    files_.files["tip.jyp|Config.cfg"] = config;
    ASSERT_TRUE(gVODHandler.CreateFromFS("tip.jyp|", false));
  }
  static cJXPushNotificationManager& Notifications() {
    return *PlatformLib::Singleton<cJXPushNotificationManager>::Get();
  }

  AppTest::MemoryFileSystem files_;
  Jy::FileSystem* previous_ = nullptr;
};

TEST_F(StartTips, ATipShowsUpToItsCountAndAnOlderOneNever) {
  UserProfile profile;
  // A tip with count 2 shows twice and is refused the third time. A lower id, 4, is older and is
  // never shown.
  EXPECT_TRUE(profile.checkStartTip(5, 2));
  EXPECT_TRUE(profile.checkStartTip(5, 2));
  EXPECT_FALSE(profile.checkStartTip(5, 2));
  EXPECT_FALSE(profile.checkStartTip(4, 2));
  // After two showings the state holds count 2 in the high word and id 5 in the low word.
  EXPECT_EQ(profile.aa.values.startTip, (std::uint64_t{2} << 32) | 5);
  // A count of -1 shows the tip without counting it, so the stored count stays 2.
  EXPECT_TRUE(profile.checkStartTip(5, -1)) << "uncounted";
  EXPECT_EQ(profile.aa.values.startTip >> 32, 2u);
  // A newer id restarts the count at one, so a tip with a limit of 1 shows once.
  EXPECT_TRUE(profile.checkStartTip(6, 1)) << "a newer tip starts at one";
  EXPECT_FALSE(profile.checkStartTip(6, 1));
  // Ids compare unsigned: -1 is the newest of all.
  EXPECT_TRUE(profile.checkStartTip(-1, 1));
  // After -1 has been stored as the newest id, 7 counts as older.
  EXPECT_FALSE(profile.checkStartTip(7, 5));
}

TEST_F(StartTips, NotWhileTheLastNotificationShownIsTheTip) {
  UserProfile profile;
  Load("StartTip = { Stamp = 5 Quanty = 2 Key = \"TIP_KEY\" }\n");
  Notifications().SetLastShownKey("OTHER_KEY");
  // A different last shown key does not block the tip, and this showing counts.
  EXPECT_TRUE(profile.checkStartTip(5, 2));
  Notifications().SetLastShownKey("TIP_KEY");
  EXPECT_FALSE(profile.checkStartTip(5, 2));
  // The count stays at 1, from the showing above; the refused call did not add to it.
  EXPECT_EQ(profile.aa.values.startTip >> 32, 1u) << "not counted";
  // Before any box there is no last key, even for a tip whose key is empty.
  Load("StartTip = { Stamp = 5 Quanty = 2 Key = \"\" }\n");
  Notifications().SetLastShownKey("");
  EXPECT_TRUE(profile.checkStartTip(5, 2));
}

TEST(ProfileSections, LoginSectionsOfEveryVersionLoadWhenLongEnough) {
  PT::Login stored;
  stored.userId = 0x1122334455667788ull;
  // Version 1 stores no third text, and only version 7 stores the consent fields. The earlier
  // versions keep the default consent of true with version 1.
  stored.userKey = "key";
  stored.text2 = "two";
  stored.text3 = "three";
  stored.reserved = 4;
  stored.reserved2 = 5;
  stored.reserved3 = 6;
  stored.reserved4 = 7;
  stored.ppAccepted = 0;
  stored.ppVersion = 8;
  struct Case {
    Bytes section;
    bool taken;
    const char* text3;
    bool accepted;
    std::int32_t ppVersion;
  };
  // Without texts version 4 needs 18 bytes and version 7 39: one fewer
  // each is too short.
  PT::Login noTexts;
  noTexts.userId = 3;
  const Bytes v4 = PT::gameServerSection(4, noTexts);
  const Bytes v7 = PT::gameServerSection(7, noTexts);
  // Each short payload is a bare layout, without the eight header bytes, cut by one byte and
  // written back under the same version.
  const Bytes v4Short = PT::section(17, 4, Bytes(v4.begin() + 8, v4.end() - 1));
  const Bytes v7Short = PT::section(17, 7, Bytes(v7.begin() + 8, v7.end() - 1));
  const Case cases[] = {
      {PT::gameServerSection(1, stored), true, "", true, 1},
      {PT::gameServerSection(2, stored), true, "three", true, 1},
      {PT::gameServerSection(6, stored), true, "three", true, 1},
      {PT::gameServerSection(7, stored), true, "three", false, 8},
      {v4Short, false, "", true, 1},
      {v7Short, false, "", true, 1},
      {PT::section(17, 8, Bytes(40, 0)), false, "", true, 1},
  };
  // The six bytes are the id and the size field; 17 and 38 are one fewer than the 18 and 39 that
  // the versions need, counting the version word.
  ASSERT_EQ(v4Short.size(), 6u + 17u);
  ASSERT_EQ(v7Short.size(), 6u + 38u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    UserProfile profile;
    // 99 is preset, so a refused section showing 0 proves the login is reset and not kept.
    profile.gameServer.SetUserID(99);
    EXPECT_TRUE(LoadWithMarker(profile, c.section)) << "the parse goes on";
    EXPECT_EQ(profile.gameServer.GetUserID(), c.taken ? stored.userId : 0u);
    EXPECT_EQ(ContentTest::str(profile.gameServer.values.text3), c.text3);
    EXPECT_EQ(profile.isPPAccepted(), c.accepted);
    EXPECT_EQ(profile.getAcceptedPPVersion(), c.ppVersion);
  }
}

TEST(ProfileSections, ALongKeyIsStoredCutAndTheSectionsAfterItStayInPlace) {
  UserProfile written;
  std::string key(300, 'k');
  // The pair at 253–254 ends before the cut, while the pair at 255–256 would be split by a cut at
  // 255, so it is dropped whole and 255 bytes remain.
  key[253] = '\xC3';  // a two-byte character across the cut at 255
  key[254] = '\xA9';
  key[255] = '\xC3';
  key[256] = '\xA9';
  written.gameServer.values.userKey = Jy::PureString(key.data(), static_cast<std::int32_t>(key.size()));
  // 256 bytes end with the first byte of the pair at 255, so this text is also cut to 255.
  written.gameServer.values.text2 = Jy::PureString(key.data(), 256);
  written.setMusicVolume(0.125f);
  // The size counts what is written: a key cut to 255 bytes at a character.
  EXPECT_EQ(written.gameServer.GetDataSize(), 39 + 255 + 255);
  const Bytes image = ProfileTest::BytesOf(written.BuildImage());
  UserProfile read;
  ASSERT_TRUE(Load(read, image));
  EXPECT_EQ(read.gameServer.GetUserKey().length, 255);
  // The music volume is read correctly from a section after the login, so the written size matched
  // the bytes actually written.
  EXPECT_FLOAT_EQ(read.musicVolume(), 0.125f);
  EXPECT_TRUE(read.isPPAccepted());

  // The setter keeps what will be stored.
  UserProfile set;
  // SetUserKey applies the same cut when the key is set, not only when it is saved.
  set.gameServer.SetUserKey(Jy::PureString(key.data(), static_cast<std::int32_t>(key.size())));
  EXPECT_EQ(set.gameServer.GetUserKey().length, 255);
}

TEST(ProfileSections, ConsentRecordsTheCataloguesPolicyVersion) {
  UserProfile profile;
  EXPECT_TRUE(profile.isPPAccepted()) << "consent by default";
  EXPECT_EQ(profile.getAcceptedPPVersion(), 1);
  profile.setPPAccepted(false);
  EXPECT_FALSE(profile.isPPAccepted());
  // Withdrawn consent is stored as version -1 and marks the login section changed, so it will be
  // saved.
  EXPECT_EQ(profile.getAcceptedPPVersion(), -1);
  EXPECT_TRUE(profile.gameServer.IsChanged());
  profile.setPPAccepted(true);
  // Consent records the policy version of the current catalogue, not a constant.
  EXPECT_EQ(profile.getAcceptedPPVersion(), gVODHandler.GetPPVersion());
  // The login goes with another player; the consent stays.
  profile.gameServer.SetUserID(5);
  profile.gameServer.SetUserKey("secret");
  profile.gameServer.values.reserved4 = 3;
  // ChangeUserID clears the login id and key but keeps reserved4 and the consent.
  profile.ChangeUserID(1234);
  EXPECT_EQ(profile.gameServer.GetUserID(), 0u);
  EXPECT_EQ(profile.gameServer.GetUserKey().length, 0);
  EXPECT_EQ(profile.gameServer.values.reserved4, 3u);
  EXPECT_TRUE(profile.isPPAccepted());
}

}  // namespace
