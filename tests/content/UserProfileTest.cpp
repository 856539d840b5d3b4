#include "content/UserProfile.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/Crc32.h"
#include "sound/SfxManager.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using ContentTest::TempFolder;
using Bytes = std::vector<std::uint8_t>;

void putLE(Bytes& bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A file image around the given section bytes; the length and checksum are
// right unless changed afterwards.
Bytes image(const Bytes& sections, std::int32_t marker = -1) {
  Bytes body;
  putLE(body, static_cast<std::uint32_t>(marker), 4);
  body.insert(body.end(), sections.begin(), sections.end());
  Bytes file;
  putLE(file, body.size(), 4);
  putLE(file, Jy::crc32(body.data(), static_cast<int>(body.size())), 4);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes sfxSection(float sfx, float physical, float music, std::int16_t version = 1, std::int32_t size = 14) {
  Bytes bytes;
  putLE(bytes, 4, 2);
  putLE(bytes, static_cast<std::uint32_t>(size), 4);
  putLE(bytes, static_cast<std::uint16_t>(version), 2);
  for (float f : {sfx, physical, music}) {
    std::uint32_t word;
    std::memcpy(&word, &f, 4);
    putLE(bytes, word, 4);
  }
  return bytes;
}

Bytes arcadeFxSection(std::uint8_t trail, std::uint8_t notices, std::int32_t popup, std::int32_t major) {
  Bytes bytes;
  putLE(bytes, 3, 2);
  putLE(bytes, 12, 4);
  putLE(bytes, 1, 2);
  bytes.push_back(trail);
  bytes.push_back(notices);
  putLE(bytes, static_cast<std::uint32_t>(popup), 4);
  putLE(bytes, static_cast<std::uint32_t>(major), 4);
  return bytes;
}

Bytes aaSectionV10(std::int64_t userId, std::uint8_t orientation) {
  Bytes bytes;
  putLE(bytes, 16, 2);
  putLE(bytes, 50, 4);
  putLE(bytes, 10, 2);
  putLE(bytes, 0x1111, 8);                              // reserved
  putLE(bytes, 0x0000000200000005ull, 8);               // start tip
  putLE(bytes, static_cast<std::uint64_t>(userId), 8);  // user id
  bytes.push_back(orientation);
  putLE(bytes, 42, 8);  // rating counter
  putLE(bytes, 0, 8);
  for (std::uint8_t flag : {1, 1, 0, 1, 0, 0, 1}) bytes.push_back(flag);
  return bytes;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(ProfileImage, ARoundTripKeepsTheValuesAndTheLayout) {
  UserProfile written;
  written.setSfxVolume(0.25f);
  written.setMusicVolume(0.75f);
  written.setPhysicalSfxVolume(1.0f);
  written.ChangeUserID(123456789012345);
  written.setScreenOrientation(2);
  written.setControl_nudge(ControlCode::tiltAndTouchZones);
  written.SetControl_nudgeSensitivity(0.25f);
  written.setUseVibration(false);
  written.setTableHudLayout(0x1C0B);
  written.setPopupScore(5000);
  written.setMajorPopupScore(250000);
  ProfileWriter writer;
  written.buildFileImage(writer);
  EXPECT_FALSE(written.isChanged());
  // Header, marker, Tables (6 + 2 + 128 empty nodes of 16), ArcadeFX (6 + 12),
  // SFX (6 + 14), TableHUD (6 + 6), Control (6 + 26) and AA (6 + 50).
  constexpr std::int32_t kTables = 6 + 2 + 128 * 16;
  ASSERT_EQ(writer.bytes.count, 12 + kTables + 18 + 20 + 12 + 32 + 56);
  const Bytes written_bytes(writer.bytes.items, writer.bytes.items + writer.bytes.count);
  EXPECT_EQ(Bytes(written_bytes.begin() + 8, written_bytes.begin() + 12), Bytes(4, 0xFF));
  EXPECT_EQ(Bytes(written_bytes.begin() + 12 + kTables, written_bytes.begin() + 30 + kTables),
            arcadeFxSection(1, 1, 5000, 250000));
  EXPECT_EQ(Bytes(written_bytes.begin() + 30 + kTables, written_bytes.begin() + 50 + kTables),
            sfxSection(0.25f, 1.0f, 0.75f));
  // The length and checksum cover everything after them.
  EXPECT_EQ(image(Bytes(written_bytes.begin() + 12, written_bytes.end())), written_bytes);

  UserProfile read;
  ASSERT_TRUE(read.setValuesFrom(writer.bytes.items, writer.bytes.count));
  EXPECT_FALSE(read.isCorrupt());
  EXPECT_FLOAT_EQ(read.sfxVolume(), 0.25f);
  EXPECT_FLOAT_EQ(read.musicVolume(), 0.75f);
  EXPECT_FLOAT_EQ(read.physicalSfxVolume(), 1.0f);
  EXPECT_EQ(read.GetUserID(), 123456789012345);
  EXPECT_EQ(read.screenOrientation(), 2);
  EXPECT_EQ(read.control_nudge(), ControlCode::tiltAndTouchZones);
  EXPECT_FLOAT_EQ(read.control_nudgeSensitivity(), 0.25f);
  EXPECT_FALSE(read.useVibration());
  EXPECT_EQ(read.tableHudLayout(), 0x1C0B);
  EXPECT_EQ(read.popupScore(), 5000);
  EXPECT_EQ(read.majorPopupScore(), 250000);
  EXPECT_FALSE(read.isChanged());
}

TEST(ProfileImage, HandWrittenSectionsLoadAndUnknownOnesAreSkipped) {
  Bytes unknown;
  putLE(unknown, 99, 2);
  putLE(unknown, 5, 4);
  for (int i = 0; i < 5; ++i) unknown.push_back(0xEE);
  const Bytes file = image(concat({sfxSection(0.1f, 0.2f, 0.3f), unknown, aaSectionV10(77, 3)}));
  UserProfile profile;
  ASSERT_TRUE(profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size())));
  EXPECT_FLOAT_EQ(profile.sfxVolume(), 0.1f);
  EXPECT_FLOAT_EQ(profile.physicalSfxVolume(), 0.2f);
  EXPECT_FLOAT_EQ(profile.musicVolume(), 0.3f);
  EXPECT_EQ(profile.GetUserID(), 77);
  EXPECT_EQ(profile.screenOrientation(), 3);
  EXPECT_EQ(profile.aa.values.ratingCounter, 42u);
  EXPECT_EQ(profile.aa.values.flags[6], 1);
}

TEST(ProfileImage, LengthAndChecksumDecideWhetherTheImageIsTaken) {
  const Bytes good = image(sfxSection(0.1f, 0.2f, 0.3f));
  struct Case {
    const char* what;
    Bytes bytes;
    bool taken;
    bool corrupt;
  };
  Bytes longer = good;
  longer[0] = static_cast<std::uint8_t>(longer[0] + 1);  // one byte more than the file holds
  Bytes badSmallCrc = good;
  badSmallCrc[4] ^= 0xFF;  // a short file with a wrong checksum is an older form
  Bytes bigBody = image(concat({sfxSection(0.1f, 0.2f, 0.3f), Bytes(300, 0)}));
  Bytes badBigCrc = bigBody;
  badBigCrc[5] ^= 0x01;
  Bytes negative = good;
  negative[3] = 0x80;
  const Case cases[] = {
      {"as written", good, true, false},
      {"length one byte too long", longer, false, true},
      {"small, wrong checksum", badSmallCrc, false, false},
      {"large, wrong checksum", badBigCrc, false, true},
      {"negative length", negative, false, true},
      {"only part of the header", Bytes(good.begin(), good.begin() + 6), false, true},
      {"another marker", image(sfxSection(0.1f, 0.2f, 0.3f), 5), false, false},
  };
  for (const Case& c : cases) {
    UserProfile profile;
    profile.setMusicVolume(0.9f);
    EXPECT_EQ(profile.setValuesFrom(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size())), c.taken)
        << c.what;
    EXPECT_EQ(profile.isCorrupt(), c.corrupt) << c.what;
    EXPECT_FALSE(profile.isCorrupt()) << c.what;  // reading the flag clears it
    EXPECT_FLOAT_EQ(profile.musicVolume(), c.taken ? 0.3f : 0.9f) << c.what;
  }
  UserProfile empty;
  empty.setMusicVolume(0.9f);
  EXPECT_FALSE(empty.setValuesFrom(nullptr, 0));
  EXPECT_TRUE(empty.isCorrupt());
  EXPECT_FLOAT_EQ(empty.musicVolume(), UserProfileSFXSection::kDefaultVolume);
}

TEST(ProfileImage, SectionsOfAnotherVersionOrSizeFallBackAndTheParseGoesOn) {
  struct Case {
    const char* what;
    Bytes sfx;
  };
  Bytes truncatedHeader;  // an id and half a size at the very end
  putLE(truncatedHeader, 4, 2);
  putLE(truncatedHeader, 14, 2);
  const Case cases[] = {
      {"unknown version", sfxSection(0.1f, 0.2f, 0.3f, 2)},
      {"wrong size", concat({sfxSection(0.1f, 0.2f, 0.3f, 1, 18), Bytes(4, 0)})},
      {"size below the version", concat({sfxSection(0.1f, 0.2f, 0.3f, 1, 1)})},
      {"size beyond the file", sfxSection(0.1f, 0.2f, 0.3f, 1, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    const Bytes file = image(concat({aaSectionV10(5, 1), c.sfx}));
    UserProfile profile;
    profile.setSfxVolume(0.9f);
    profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size()));
    EXPECT_FLOAT_EQ(profile.sfxVolume(), UserProfileSFXSection::kDefaultVolume) << c.what;
    EXPECT_EQ(profile.GetUserID(), 5) << c.what;
  }
  // A section that falls back does not take the next one with it.
  const Bytes file = image(concat({sfxSection(0.1f, 0.2f, 0.3f, 7), aaSectionV10(6, 2), truncatedHeader}));
  UserProfile profile;
  EXPECT_TRUE(profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size())));
  EXPECT_EQ(profile.GetUserID(), 6);
  EXPECT_EQ(profile.screenOrientation(), 2);
}

TEST(ProfileImage, StoredVolumesOutsideTheRangeAreTakenInsideIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const Bytes file = image(sfxSection(nan, 2.0f, -infinity));
  UserProfile profile;
  ASSERT_TRUE(profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size())));
  EXPECT_FLOAT_EQ(profile.sfxVolume(), UserProfileSFXSection::kDefaultVolume);
  EXPECT_FLOAT_EQ(profile.physicalSfxVolume(), 1.0f);
  EXPECT_FLOAT_EQ(profile.musicVolume(), UserProfileSFXSection::kDefaultVolume);
  // What was loaded counts as saved: no endless saves of an odd file.
  EXPECT_FALSE(profile.isChanged());
}

TEST(ProfileImage, OlderAccountSectionsLoad) {
  struct Case {
    std::int16_t version;
    std::int32_t dataBytes;  // after the version
    std::uint64_t rating;
    std::uint8_t flag1;  // stored 1 in every case where it is stored
    std::int64_t userId;
  };
  const Case cases[] = {
      {1, 24, 0, 0, 9},      // reserved, tip, user id only
      {3, 34, ~0ull, 0, 9},  // rating counter as a signed byte 0xFF
      {4, 36, ~0ull, 1, 9},  // and the first two flags
      {9, 41, ~0ull, 1, 9},  // and all seven
      {2, 24, 0, 0, -1},     // not read: defaults
      {10, 47, 0, 0, -1},    // the current version with a wrong size
  };
  for (const Case& c : cases) {
    Bytes data;
    putLE(data, 0, 8);
    putLE(data, 0, 8);
    putLE(data, 9, 8);
    if (c.dataBytes > 24) {
      data.push_back(1);  // orientation
      data.push_back(0xFF);
      putLE(data, 0, 8);
      while (static_cast<std::int32_t>(data.size()) < c.dataBytes) data.push_back(1);
    }
    data.resize(static_cast<std::size_t>(c.dataBytes), 1);
    Bytes section;
    putLE(section, 16, 2);
    putLE(section, static_cast<std::uint32_t>(c.dataBytes + 2), 4);
    putLE(section, static_cast<std::uint16_t>(c.version), 2);
    section.insert(section.end(), data.begin(), data.end());
    const Bytes file = image(section);
    UserProfile profile;
    profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size()));
    EXPECT_EQ(profile.GetUserID(), c.userId) << c.version;
    EXPECT_EQ(profile.aa.values.ratingCounter, c.rating) << c.version;
    EXPECT_EQ(profile.aa.values.flags[1], c.flag1) << c.version;
  }
}

Bytes controlSection(std::int16_t version, std::int32_t size, const Bytes& data) {
  Bytes bytes;
  putLE(bytes, 8, 2);
  putLE(bytes, static_cast<std::uint32_t>(size), 4);
  putLE(bytes, static_cast<std::uint16_t>(version), 2);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

void putF32(Bytes& bytes, float value) {
  std::uint32_t word;
  std::memcpy(&word, &value, 4);
  putLE(bytes, word, 4);
}

TEST(ProfileImage, ControlSectionsOfEveryVersionLoad) {
  struct Case {
    std::int16_t version;
    std::int32_t size;
    bool taken;
    float rumbleSensitivity;
    bool rumble;
    float armSensitivity;
  };
  const Case cases[] = {
      {5, 26, true, 0.5f, true, 0.25f},   {4, 25, true, 0.5f, true, 0.25f},
      {3, 21, true, 0.5f, true, 0.75f},    // no arm sensitivity: kept
      {2, 17, true, 0.05f, false, 0.75f},  // no rumble: sensitivity 0.05, off
      {2, 40, true, 0.05f, false, 0.75f},  // any size
      {5, 25, false, 0.05f, true, 0.05f}, {3, 22, false, 0.05f, true, 0.05f},
      {6, 26, false, 0.05f, true, 0.05f}, {1, 26, false, 0.05f, true, 0.05f},
  };
  for (const Case& c : cases) {
    Bytes data = {16, 13, 11, 7, 3, 6, 12, 0xAB};
    putF32(data, 0.3f);
    data.push_back(1);  // vibration
    data.push_back(0);
    putF32(data, 0.5f);
    data.push_back(1);  // rumble
    putF32(data, 0.25f);
    data.push_back(0);
    data.resize(static_cast<std::size_t>(c.size - 2), 0);
    const Bytes file = image(concat({controlSection(c.version, c.size, data), aaSectionV10(4, 0)}));
    UserProfile profile;
    profile.SetControl_armSensitivity(0.75f);
    profile.setUseVibration(false);
    ASSERT_TRUE(profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size())));
    EXPECT_EQ(profile.GetUserID(), 4) << c.version << "/" << c.size;
    EXPECT_FLOAT_EQ(profile.control_rumbleSensitivity(), c.rumbleSensitivity) << c.version << "/" << c.size;
    EXPECT_EQ(profile.useRumble(), c.rumble) << c.version << "/" << c.size;
    EXPECT_FLOAT_EQ(profile.control_armSensitivity(), c.armSensitivity) << c.version << "/" << c.size;
    if (c.taken) {
      const std::uint8_t want[] = {16, 13, 11, 7, 3, 6, 12};
      const std::uint8_t got[] = {profile.control_arms(),         profile.control_nudge(),
                                  profile.control_analogLaunch(), profile.control_digitalLaunch(),
                                  profile.control_viewMode(),     profile.control_slowMotion(),
                                  profile.control_screenLayout()};
      for (int i = 0; i < 7; ++i) EXPECT_EQ(got[i], want[i]) << c.version << " setting " << i;
      EXPECT_FLOAT_EQ(profile.control_nudgeSensitivity(), 0.3f);
      EXPECT_TRUE(profile.useVibration());
      EXPECT_EQ(profile.control.values.reserved, 0xAB) << "kept as stored";
    } else {
      EXPECT_EQ(profile.control_nudge(), 19) << c.version << "/" << c.size;
      EXPECT_FLOAT_EQ(profile.control_nudgeSensitivity(), 0.6f);
      EXPECT_TRUE(profile.useVibration()) << "defaults";
    }
    EXPECT_FALSE(profile.isChanged()) << c.version << "/" << c.size;
  }
}

TEST(ProfileImage, StoredControlCodesOutsideTheirSetsAreTheDefaults) {
  struct Case {
    std::uint8_t codes[7];
    std::uint8_t want[7];
  };
  const Case cases[] = {
      {{200, 10, 6, 8, 16, 19, 14}, {200, 19, 12, 0, 2, 15, 15}},
      {{0, 7, 13, 16, 8, 255, 10}, {0, 19, 12, 0, 2, 15, 15}},
      {{8, 8, 4, 15, 7, 0, 11}, {8, 8, 4, 15, 7, 0, 11}},
      {{9, 19, 5, 7, 0, 7, 12}, {9, 19, 5, 7, 0, 7, 12}},
  };
  for (const Case& c : cases) {
    Bytes data(c.codes, c.codes + 7);
    data.push_back(0);
    putF32(data, std::numeric_limits<float>::quiet_NaN());
    data.push_back(7);  // vibration: on only when 1
    data.resize(24, 0);
    const Bytes file = image(controlSection(5, 26, data));
    UserProfile profile;
    ASSERT_TRUE(profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size())));
    const std::uint8_t got[] = {profile.control_arms(),         profile.control_nudge(),
                                profile.control_analogLaunch(), profile.control_digitalLaunch(),
                                profile.control_viewMode(),     profile.control_slowMotion(),
                                profile.control_screenLayout()};
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(got[i], c.want[i]) << "setting " << i << " stored " << int(c.codes[i]);
    EXPECT_FLOAT_EQ(profile.control_nudgeSensitivity(), 0.6f);
    EXPECT_FALSE(profile.useVibration());
    EXPECT_FALSE(profile.isChanged());
  }
}

TEST(ProfileImage, TheArcadeSectionKeepsThePopupThresholdsAndAStoredZeroMeansNoMajorPopups) {
  UserProfile profile;
  EXPECT_EQ(profile.popupScore(), 1);
  EXPECT_EQ(profile.majorPopupScore(), 1000000);
  struct Case {
    std::int32_t popup, major;
    std::int32_t readPopup, readMajor;
  } cases[] = {{0, 0, 0, 0x7FFFFFFF}, {5000, 0, 5000, 0x7FFFFFFF}, {20, 300, 20, 300}, {-1, 7, -1, 7}};
  for (const Case& c : cases) {
    const Bytes file = image(arcadeFxSection(0, 1, c.popup, c.major));
    ASSERT_TRUE(profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size())));
    EXPECT_EQ(profile.popupScore(), c.readPopup);
    EXPECT_EQ(profile.majorPopupScore(), c.readMajor) << c.major;
    EXPECT_FALSE(profile.arcadeFx.values.ballTrail);
  }
  // Another size falls back to the defaults.
  Bytes wrong = arcadeFxSection(0, 0, 9, 9);
  wrong[2] = 11;
  wrong.pop_back();
  const Bytes file = image(wrong);
  profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(profile.popupScore(), 1);
  EXPECT_EQ(profile.majorPopupScore(), 1000000);
  EXPECT_TRUE(profile.arcadeFx.values.ballTrail);
}

TEST(ProfileImage, TheHudSectionKeepsTheLayoutWordAndSafeFrame) {
  Bytes section;
  putLE(section, 7, 2);
  putLE(section, 6, 4);
  putLE(section, 1, 2);
  section.push_back(4);
  section.push_back(200);
  putLE(section, 0xA010, 2);
  const Bytes file = image(section);
  UserProfile profile;
  EXPECT_EQ(profile.tableHudLayout(), 0x6010);
  EXPECT_EQ(profile.safeframeX(), 1);
  ASSERT_TRUE(profile.setValuesFrom(file.data(), static_cast<std::int32_t>(file.size())));
  EXPECT_EQ(profile.safeframeX(), 4);
  EXPECT_EQ(profile.safeframeY(), 200);
  EXPECT_EQ(profile.tableHudLayout(), static_cast<std::int16_t>(0xA010)) << "a signed 16-bit word";
  profile.resetTableHudLayoutToDefault();
  EXPECT_EQ(profile.tableHudLayout(), 0x6010);
}

TEST(UserProfileSettings, ControlSettersTakeOnlyTheirCodes) {
  UserProfile profile;
  EXPECT_FALSE(profile.setControl_nudge(10));
  EXPECT_FALSE(profile.setControlCode(ControlSetting::analogLaunch, 6));
  EXPECT_FALSE(profile.setControlCode(ControlSetting::viewMode, 8));
  EXPECT_FALSE(profile.setControlCode(ControlSetting::screenLayout, 14));
  EXPECT_EQ(profile.control_nudge(), 19);
  EXPECT_EQ(profile.control_analogLaunch(), 12);
  EXPECT_EQ(profile.control_viewMode(), 2);
  EXPECT_FALSE(profile.isChanged());
  EXPECT_TRUE(profile.setControl_nudge(17));
  EXPECT_TRUE(profile.setControlCode(ControlSetting::arms, 77));
  EXPECT_EQ(profile.control_arms(), 77);
  EXPECT_TRUE(profile.isChanged());
  profile.SetControl_nudgeSensitivity(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(profile.control_nudgeSensitivity(), 0.0f);
  profile.SetControl_nudgeSensitivity(3.0f);
  EXPECT_EQ(profile.control_nudgeSensitivity(), 1.0f);
}

TEST(UserProfileSettings, ChangingTheUserClearsOnlyForAnotherUser) {
  UserProfile profile;
  EXPECT_EQ(profile.GetUserID(), -1);
  profile.aa.values.reserved = 7;
  profile.ChangeUserID(-1);
  EXPECT_EQ(profile.aa.values.reserved, 7);
  profile.ChangeUserID(42);
  EXPECT_EQ(profile.GetUserID(), 42);
  EXPECT_EQ(profile.aa.values.reserved, 0);
}

TEST(UserProfileSettings, VolumesAreClamped) {
  const std::pair<float, float> cases[] = {{0.3f, 0.3f},
                                           {-1.0f, 0.0f},
                                           {2.0f, 1.0f},
                                           {1.0f, 1.0f},
                                           {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const auto& [given, kept] : cases) {
    UserProfile profile;
    profile.setMusicVolume(given);
    profile.setSfxVolume(given);
    EXPECT_FLOAT_EQ(profile.musicVolume(), kept) << given;
    EXPECT_FLOAT_EQ(profile.sfxVolume(), kept) << given;
  }
  UserProfile profile;
  profile.setMusicVolume(0.1f);
  profile.setDefaultVolumes();
  EXPECT_FLOAT_EQ(profile.musicVolume(), UserProfileSFXSection::kDefaultVolume);
}

TEST(UserProfileSettings, EachFrameTheSoundTakesTheProfilesVolumes) {
  UserProfile profile;
  profile.setSfxVolume(0.1f);
  profile.setPhysicalSfxVolume(0.2f);
  profile.setMusicVolume(0.3f);
  sfxManager.setVolume(SfxManager::typeMusic, 0.9f);
  profile.process(0.016f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typeEffects), 0.1f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typePhysicalEffects), 0.2f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typeMusic), 0.3f);
  profile.setMusicVolume(0.6f);
  profile.process(0.016f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typeMusic), 0.6f);
}

class UserProfileFile : public ::testing::Test {
 protected:
  void SetUp() override { services_.documents = folder_.path; }

  AppTest::FakePlatformServices services_;
  TempFolder folder_;
};

TEST_F(UserProfileFile, InitLoadsOnceAndAMissingFileKeepsTheDefaults) {
  UserProfile profile;
  EXPECT_FALSE(profile.IsInitialised());
  profile.init();
  EXPECT_TRUE(profile.IsInitialised());
  EXPECT_TRUE(profile.IsLoaded());
  EXPECT_EQ(ContentTest::str(profile.GetFilePath()), folder_.file("profile.dat"));
  EXPECT_FALSE(profile.isCorrupt());
  EXPECT_FLOAT_EQ(profile.musicVolume(), UserProfileSFXSection::kDefaultVolume);

  const Bytes file = image(sfxSection(0.1f, 0.2f, 0.3f));
  folder_.write("profile.dat", std::string(file.begin(), file.end()));
  profile.init();  // once only
  EXPECT_FLOAT_EQ(profile.musicVolume(), UserProfileSFXSection::kDefaultVolume);
  UserProfile fresh;
  fresh.init();
  EXPECT_FLOAT_EQ(fresh.musicVolume(), 0.3f);
}

TEST_F(UserProfileFile, SavesWaitForTheCountdownAndGoThroughTheFile) {
  UserProfile profile;
  profile.init();
  profile.setMusicVolume(0.2f);
  profile.write();
  EXPECT_FLOAT_EQ(profile.GetCountdown(), UserProfile::kStartCountdown + 1.0f);
  // Nothing is saved before the countdown has run out.
  for (int frame = 0; frame < 5; ++frame) profile.process(1.0f);
  EXPECT_EQ(profile.GetSaveCount(), 0);
  EXPECT_TRUE(folder_.read("profile.dat").empty());
  profile.process(1.0f);
  EXPECT_EQ(profile.GetSaveCount(), 1);
  EXPECT_FALSE(profile.IsSavePending());
  EXPECT_FLOAT_EQ(profile.GetCountdown(), UserProfile::kSaveInterval);

  UserProfile reread;
  reread.init();
  EXPECT_FLOAT_EQ(reread.musicVolume(), 0.2f);

  // Three requests in one frame after the countdown ran out save once, three
  // seconds later.
  profile.process(UserProfile::kSaveInterval);
  EXPECT_FLOAT_EQ(profile.GetCountdown(), 0.0f);
  profile.setSfxVolume(0.6f);
  profile.write();
  profile.write();
  profile.write();
  profile.process(2.5f);
  EXPECT_EQ(profile.GetSaveCount(), 1);
  profile.process(0.5f);
  EXPECT_EQ(profile.GetSaveCount(), 2);
}

TEST_F(UserProfileFile, ASaveWithNothingChangedWritesNothingButStillWaits) {
  UserProfile profile;
  profile.init();
  EXPECT_FALSE(profile.write_());
  EXPECT_FLOAT_EQ(profile.GetCountdown(), UserProfile::kStartCountdown + UserProfile::kSaveInterval);
  EXPECT_TRUE(folder_.read("profile.dat").empty());
}

TEST_F(UserProfileFile, AnEmptyFileIsNoProfileYet) {
  folder_.write("profile.dat", "");
  UserProfile profile;
  profile.init();
  EXPECT_TRUE(profile.IsLoaded());
  EXPECT_FALSE(profile.isCorrupt());
  EXPECT_FALSE(profile.write_());  // nothing changed and nothing forced
}

TEST_F(UserProfileFile, ADamagedFileIsReplacedAtTheNextSave) {
  Bytes file = image(concat({sfxSection(0.1f, 0.2f, 0.3f), Bytes(300, 0)}));
  file[4] ^= 0xFF;
  folder_.write("profile.dat", std::string(file.begin(), file.end()));
  UserProfile profile;
  profile.init();
  EXPECT_TRUE(profile.isCorrupt());
  EXPECT_FLOAT_EQ(profile.musicVolume(), UserProfileSFXSection::kDefaultVolume);
  // Nothing changed, yet the save is forced.
  EXPECT_TRUE(profile.write_());
  UserProfile reread;
  reread.init();
  EXPECT_FALSE(reread.isCorrupt());
}

TEST_F(UserProfileFile, AFailedSaveStaysRequested) {
  UserProfile profile;
  profile.SetFilePath(Jy::PureString((folder_.path + "/no/such/folder/profile.dat").c_str()));
  profile.init();
  profile.setMusicVolume(0.2f);
  EXPECT_FALSE(profile.write_());
  EXPECT_TRUE(profile.IsSavePending());
  EXPECT_EQ(profile.GetSaveCount(), 0);
}

TEST_F(UserProfileFile, ReadersLoadAnotherFileOnTheirNextStep) {
  const Bytes file = image(concat({aaSectionV10(31, 1)}));
  folder_.write("profile_31.dat", std::string(file.begin(), file.end()));
  folder_.write("profile_32.dat", "junk");
  UserProfileReader& reader = userProfileReaders[0];
  reader.process();
  EXPECT_EQ(reader.GetState(), UserProfileReader::eState::Idle);
  reader.Start(Jy::PureString(folder_.file("profile_31.dat").c_str()));
  EXPECT_EQ(reader.GetState(), UserProfileReader::eState::Pending);
  reader.process();
  EXPECT_EQ(reader.GetState(), UserProfileReader::eState::Loaded);
  EXPECT_EQ(reader.aa.values.userId, 31);

  const char* const failing[] = {"profile_32.dat", "profile_33.dat"};
  for (const char* name : failing) {
    reader.Start(Jy::PureString(folder_.file(name).c_str()));
    reader.process();
    EXPECT_EQ(reader.GetState(), UserProfileReader::eState::Failed) << name;
    EXPECT_EQ(reader.aa.values.userId, -1) << name;
  }
}

}  // namespace
