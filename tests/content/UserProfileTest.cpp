/*
 * Tests the whole UserProfile: the image layout and the length and checksum rules that decide
 * whether an image is taken, and the two older forms it still reads. They also cover the setters'
 * checks and clamps, the per-frame push of volumes to the sound manager, what changing the user
 * clears, the old-user test and what default values reset. Tests that touch the table list or the
 * sound manager rebuild or restore that shared state, so they do not depend on each other.
 */
#include "content/UserProfile.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/PreviewTableInfo.h"
#include "content/TableInfoHolder.h"
#include "sound/SfxManager.h"
#include "tests/content/ProfileTestSupport.h"

namespace {

using ProfileTest::Bytes;
using ProfileTest::BytesOf;
using ProfileTest::Concat;
using ProfileTest::Entries;
using ProfileTest::Load;
namespace PT = ProfileTool;

// The tool's sample, read and written again, comes back byte for byte: the
// reader and the writer agree with the layout the tool writes from.
TEST(ProfileImage, TheToolsSampleRoundTripsByteForByte) {
  const Bytes sample = PT::image(PT::sampleSections());
  UserProfile profile;
  ASSERT_TRUE(Load(profile, sample));
  // A good image must not set the corrupt flag, and loading it also clears the changed flag.
  EXPECT_FALSE(profile.isCorrupt());
  EXPECT_FALSE(profile.isChanged()) << "what was loaded counts as saved";
  EXPECT_FLOAT_EQ(profile.sfxVolume(), 0.25f);
  EXPECT_EQ(profile.control_nudge(), 17);
  EXPECT_EQ(profile.GetUserID(), 123456789);
  EXPECT_EQ(profile.gameServer.GetUserID(), 987654321u);
  EXPECT_EQ(profile.entries.count, 2);
  EXPECT_EQ(Entries(profile.tables.NodeAt(3)), (std::vector<std::string>{"ACE:900000", "BO:5000"}));
  // Writing straight back must give the sample's own bytes, which checks the writer against the
  // same layout as the reader.
  const Bytes written = BytesOf(profile.BuildImage());
  EXPECT_EQ(ProfileTest::FirstDifference(written, sample), -1);
}

TEST(ProfileImage, TheFileIsTheTenSectionsInOrderBehindTheHeader) {
  UserProfile profile;
  const Bytes image = BytesOf(profile.BuildImage());
  ASSERT_GE(image.size(), 12u);
  // Bytes 8 to 11, after the length and checksum words, are the all-0xFF marker, and the first
  // section header starts after it.
  EXPECT_EQ(Bytes(image.begin() + 8, image.begin() + 12), Bytes(4, 0xFF));
  // Walk the headers: ids in file order, each size ending where the next
  // header starts.
  std::vector<int> ids;
  // Each section header is a 2-byte id then a 4-byte body size, and the body follows directly.
  std::size_t at = 12;
  while (at + 6 <= image.size()) {
    std::int16_t id;
    std::int32_t size;
    std::memcpy(&id, &image[at], 2);
    std::memcpy(&size, &image[at + 2], 4);
    ids.push_back(id);
    // Jumping over header and body lands on the next header; a wrong size would break the walk or
    // end off the image's last byte.
    at += 6 + static_cast<std::size_t>(size);
  }
  EXPECT_EQ(at, image.size());
  // Ids come in write order, not numeric order: 16 precedes 12.
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 3, 4, 5, 7, 8, 16, 12, 17}));
  std::uint32_t length;
  std::memcpy(&length, image.data(), 4);
  // The length word counts every byte after the first eight, the length and checksum words
  // themselves.
  EXPECT_EQ(length, image.size() - 8);
}

TEST(ProfileImage, LengthAndChecksumDecideWhetherTheImageIsTaken) {
  const Bytes good = PT::image(PT::sfxSection({0.1f, 0.2f, 0.3f}));
  const Bytes big =
      PT::image(Concat({PT::sfxSection({0.1f, 0.2f, 0.3f}), PT::section(99, 1, Bytes(300, 0))}));
  // Ten bytes with a zero length and a zero checksum; the checksum matches, but the image is still
  // refused.
  Bytes shortMatching = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2};  // L 0, CRC of nothing 0
  struct Case {
    const char* what;
    Bytes bytes;
    bool taken;
    bool corrupt;
    float music;
  };
  // The music column is 0.3 when the image is taken and the 0.9 set beforehand when it is refused,
  // since a refused image leaves the profile as it was.
  const Case cases[] = {
      {"as written (L = n - 8)", good, true, false, 0.3f},
      {"L = n - 7", PT::damage(good, PT::Damage::LengthPlusOne), false, true, 0.9f},
      {"negative L", PT::damage(good, PT::Damage::NegativeLength), false, true, 0.9f},
      {"cut short", PT::damage(big, PT::Damage::Truncated), false, true, 0.9f},
      {"part of the header", Bytes(good.begin(), good.begin() + 6), false, true, 0.9f},
      {"a matching checksum over less than the marker", shortMatching, false, true, 0.9f},
      {"large, wrong checksum", PT::damage(big, PT::Damage::ChecksumFlip), false, true, 0.9f},
      {"large, a flipped body bit", PT::damage(big, PT::Damage::BodyFlip), false, true, 0.9f},
  };
  for (const Case& c : cases) {
    UserProfile profile;
    // A value other than the default, so a refused image visibly keeps it.
    profile.setMusicVolume(0.9f);
    EXPECT_EQ(Load(profile, c.bytes), c.taken) << c.what;
    EXPECT_EQ(profile.isCorrupt(), c.corrupt) << c.what;
    // isCorrupt also clears the flag, so asking a second time gives false.
    EXPECT_FALSE(profile.isCorrupt()) << c.what << ": reading the flag clears it";
    EXPECT_FLOAT_EQ(profile.musicVolume(), c.music) << c.what;
  }
  UserProfile empty;
  empty.setMusicVolume(0.9f);
  // Unlike a damaged image, no bytes at all resets the profile to its defaults while still
  // flagging it corrupt.
  EXPECT_FALSE(empty.setValuesFrom(nullptr, 0));
  EXPECT_TRUE(empty.isCorrupt());
  EXPECT_FLOAT_EQ(empty.musicVolume(), UserProfileSFXSection::kDefaultVolume) << "nothing: the defaults";
}

// The table list sees the loaded profile (a skin's selected mark) only
// through the checked forms.
class LegacyProfiles : public ::testing::Test {
 protected:
  // One base table with two skins, built fresh in SetUp so the skin selection can be read back
  // from the table list.
  static constexpr std::int32_t kBase = 20;
  static constexpr std::int32_t kSkins[2] = {21, 22};

  void SetUp() override {
    gTableInfoHolder.Destroy();
    cTableInfoBase& base = gTableInfoHolder.GetCreateTableInfo(kBase);
    base.hasTableInfo = true;
    base.tableInfo.baseTable = true;
    for (std::int32_t skin : kSkins) base.skins.add(&gTableInfoHolder.GetCreateTableInfo(skin));
  }
  void TearDown() override { gTableInfoHolder.Destroy(); }

  static std::int32_t ActiveSkin() { return gTableInfoHolder.FindTableInfoPtrByContextID(kBase)->activeSkin; }
  // The sample's nodes and a selected mark on the second skin.
  static PT::Legacy Sample() {
    PT::Legacy legacy = PT::sampleLegacy();
    // flags 2 on a skin's record is the selected mark, which the checked form passes on to the
    // table list.
    legacy.nodes[kSkins[1]].flags = 2;
    return legacy;
  }
};

TEST_F(LegacyProfiles, BothOlderFormsLoadTheirFields) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint64_t startTip;
    std::int32_t activeSkin;
  };
  // The version decides whether startTip is read: versions 10 and 3 leave it at zero, while 11 and
  // 255 load the tool's value. Only the checked-header form changes the active skin; the
  // headerless form leaves it at -1.
  const Case cases[] = {
      {"behind a checked header, version 10", PT::legacyImage(10, Sample()), 0, kSkins[1]},
      {"behind a checked header, version 11", PT::legacyImage(11, Sample()), (std::uint64_t{1} << 32) | 9,
       kSkins[1]},
      {"headerless, version 3", PT::legacyHeaderless(3, Sample()), 0, -1},
      {"headerless, version 255", PT::legacyHeaderless(255, Sample()), (std::uint64_t{1} << 32) | 9, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs again for each case so the skin chosen by the previous case does not carry over.
    SetUp();
    UserProfile profile;
    ASSERT_TRUE(Load(profile, c.bytes));
    EXPECT_FALSE(profile.isCorrupt());
    EXPECT_EQ(profile.control_nudge(), 17);
    EXPECT_EQ(profile.control_slowMotion(), 3);
    EXPECT_FLOAT_EQ(profile.control_nudgeSensitivity(), 0.3f);
    EXPECT_FLOAT_EQ(profile.sfxVolume(), 0.25f);
    EXPECT_FLOAT_EQ(profile.musicVolume(), 1.0f);
    // Options: vibration, notices, effects off, flag word 0x0101.
    EXPECT_TRUE(profile.useVibration());
    EXPECT_TRUE(profile.competitionNotifyEnabled());
    EXPECT_FALSE(profile.ballTrailEnabled());
    EXPECT_EQ(profile.popupScore(), 0);
    EXPECT_EQ(profile.flags.GetWord(), 0x0101u);
    EXPECT_EQ(profile.safeframeX(), 4);
    EXPECT_EQ(profile.tableHudLayout(), 0x1C0B);
    EXPECT_EQ(profile.aa.values.startTip, c.startTip);
    EXPECT_EQ(profile.GetUserID(), 4242);
    const sTableNodeBase& node = profile.tables.NodeAt(0);
    EXPECT_EQ(node.bestScore, 1500000);
    // Names keep three characters; the list is sorted.
    EXPECT_EQ(Entries(node), (std::vector<std::string>{"LON:900", "AB:700"}));
    EXPECT_EQ(node.blob.count, 2);
    EXPECT_EQ(node.blobFlag, 1);
    EXPECT_EQ(profile.tables.NodeAt(44).bestScore, 9);
    // The headerless form must leave the table list untouched.
    EXPECT_EQ(ActiveSkin(), c.activeSkin) << "the table list is told only by the checked form";
  }
}

TEST_F(LegacyProfiles, ARecordWithMoreThanTenEntriesKeepsTheTenHighest) {
  PT::Legacy legacy = Sample();
  legacy.nodes[5].entries.clear();
  // (i * 7) % 12 visits each of 0 to 11 once as i runs 0 to 11, so the scores are 100 to 111 in
  // mixed order.
  for (int i = 0; i < 12; ++i) legacy.nodes[5].entries.push_back({u"P", 100 + (i * 7) % 12});
  legacy.nodes[6].entries.clear();  // none stored: the node keeps its own
  UserProfile profile;
  // The entry is added before the load, so it survives only if an empty stored record leaves the
  // node's entries alone.
  profile.AddLocalHighScore(6, Jy::PureUcs2(reinterpret_cast<const std::uint16_t*>(u"OWN"), 3), 50);
  ASSERT_TRUE(Load(profile, PT::legacyImage(10, legacy)));
  const sTableNodeBase& node = profile.tables.NodeAt(5);
  ASSERT_EQ(node.entryCount, 10);
  // Sorted from highest, the ten kept run from 111 down to 102, and the two lowest, 100 and 101,
  // are dropped.
  EXPECT_EQ(node.entries[0].score, 111);
  EXPECT_EQ(node.entries[9].score, 102);
  EXPECT_EQ(Entries(profile.tables.NodeAt(6)), (std::vector<std::string>{"OWN:50"}));
}

TEST_F(LegacyProfiles, AShortBodyReadsZerosAndStaysInsideItsBytes) {
  const Bytes body = PT::legacyBody(10, Sample());
  // A checked header over the version word and the first 66 bytes of the
  // body: the controls are there, the user id (at 77) is not.
  const Bytes cut = PT::image(Concat({Bytes{10, 0, 0, 0}, Bytes(body.begin(), body.begin() + 66)}), false);
  UserProfile profile;
  ASSERT_TRUE(Load(profile, cut));
  EXPECT_FALSE(profile.isCorrupt());
  EXPECT_EQ(profile.control_nudge(), 17);
  // Fields past the supplied bytes read as zero instead of past the buffer's end.
  EXPECT_EQ(profile.GetUserID(), 0) << "past the end: zeros";
  EXPECT_EQ(profile.tables.NodeAt(0).bestScore, 0);
}

TEST(UserProfileSettings, ControlSettersTakeOnlyTheirCodes) {
  UserProfile profile;
  // Each rejected code returns false and leaves the default in place: nudge stays 19, analog
  // launch 12 and view mode 2, and the section is not marked changed.
  EXPECT_FALSE(profile.setControl_nudge(10));
  EXPECT_FALSE(profile.setControlCode(ControlSetting::analogLaunch, 6));
  EXPECT_FALSE(profile.setControlCode(ControlSetting::viewMode, 8));
  EXPECT_FALSE(profile.setControlCode(ControlSetting::screenLayout, 14));
  EXPECT_EQ(profile.control_nudge(), 19);
  EXPECT_EQ(profile.control_analogLaunch(), 12);
  EXPECT_EQ(profile.control_viewMode(), 2);
  EXPECT_FALSE(profile.control.IsChanged());
  EXPECT_TRUE(profile.setControl_nudge(17));
  // Code 77 is accepted for arms, so the allowed codes differ per setting.
  EXPECT_TRUE(profile.setControlCode(ControlSetting::arms, 77));
  EXPECT_EQ(profile.control_arms(), 77);
  EXPECT_TRUE(profile.control.IsChanged());
  // Nudge sensitivity is clamped to the range 0 to 1, and NaN becomes 0.
  profile.SetControl_nudgeSensitivity(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(profile.control_nudgeSensitivity(), 0.0f);
  profile.SetControl_nudgeSensitivity(3.0f);
  EXPECT_EQ(profile.control_nudgeSensitivity(), 1.0f);
}

TEST(UserProfileSettings, VolumesAreClamped) {
  const std::pair<float, float> cases[] = {{0.3f, 0.3f},
                                           {-1.0f, 0.0f},
                                           {2.0f, 1.0f},
                                           {1.0f, 1.0f},
                                           {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  // Both volumes are clamped to 0 to 1, and NaN becomes 0.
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
  // Set directly on the manager so the next process call has to overwrite it with the profile's
  // 0.3.
  sfxManager.setVolume(SfxManager::typeMusic, 0.9f);
  profile.process(0.016f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typeEffects), 0.1f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typePhysicalEffects), 0.2f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typeMusic), 0.3f);
  profile.setMusicVolume(0.6f);
  profile.process(0.016f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(SfxManager::typeMusic), 0.6f);
  // Restores the default volumes on the shared sound manager so later tests do not inherit 0.6.
  profile.setDefaultVolumes();
  profile.process(0.016f);
}

TEST(UserProfileSettings, AnotherUserTakesTheSensitiveDataAlongAndTheSameOneNothing) {
  UserProfile profile;
  profile.ChangeUserID(42);
  profile.tableNodeAlt(3)->bestScore = 500;
  profile.tableNodeAlt(3)->weight = 4;
  profile.AddEntry(978836, 1000, {}, ScoreListHandler::kNoValue);
  profile.gameServer.SetUserID(8);
  profile.aa.values.reserved = 7;
  // The same id again changes nothing, so every value set above must still be there.
  profile.ChangeUserID(42);
  EXPECT_EQ(profile.tables.NodeAt(3).bestScore, 500);
  EXPECT_EQ(profile.entries.count, 1);
  EXPECT_EQ(profile.aa.values.reserved, 7);
  // A different user clears the table records (weight back to 1), the entry queue, the game server
  // id and the reserved word, and marks the profile for saving.
  profile.ChangeUserID(43);
  EXPECT_EQ(profile.GetUserID(), 43);
  EXPECT_EQ(profile.tables.NodeAt(3).bestScore, 0);
  EXPECT_EQ(profile.tables.NodeAt(3).weight, 1);
  EXPECT_EQ(profile.entries.count, 0);
  EXPECT_EQ(profile.gameServer.GetUserID(), 0u);
  EXPECT_EQ(profile.aa.values.reserved, 0);
  EXPECT_TRUE(profile.isChanged());
}

TEST(UserProfileSettings, TheArcadeAndHudAccessorsReachTheirSections) {
  UserProfile profile;
  profile.setBallTrailEnabled(false);
  profile.setCompetitionNotifyEnabled(false);
  profile.setPopupScore(10);
  profile.setMajorPopupScore(0);
  EXPECT_FALSE(profile.arcadeFx.values.ballTrail);
  EXPECT_FALSE(profile.arcadeFx.values.competitionNotify);
  // Setting a major popup score of 0 reads back as kNoMajorPopups.
  EXPECT_EQ(profile.majorPopupScore(), UserProfileArcadeFXSection::kNoMajorPopups);
  profile.setTableHudLayout(0x1234);
  EXPECT_EQ(profile.tableHud.values.layout, 0x1234);
  // There are 128 table nodes; index 128 and index -1 both fall outside that range and give null.
  EXPECT_EQ(UserProfile::nTableNodes(), 128);
  EXPECT_EQ(profile.tableNode(128), nullptr);
  EXPECT_EQ(profile.tableNodeAlt(-1), nullptr);
}

class OldUsers : public ::testing::Test {
 protected:
  void SetUp() override { gTableInfoHolder.Destroy(); }
  void TearDown() override { gTableInfoHolder.Destroy(); }
};

// Only a nonzero best score on a plain table that the table list holds makes a player old; a group
// or a table outside the list does not count.
TEST_F(OldUsers, APlayerIsOldWithABestScoreOnATableOfTheList) {
  UserProfile profile;
  gTableInfoHolder.GetCreateTableInfo(4);
  cPreviewTableInfo group;
  group.contextId = 9;
  group.isGroup = true;
  gTableInfoHolder.GetCreateTableInfo(9).AddDataSource(group);
  EXPECT_FALSE(profile.IsOldUser());
  profile.tableNodeAlt(9)->bestScore = 100;   // a group's record does not count
  profile.tableNodeAlt(50)->bestScore = 100;  // nor a table not in the list
  EXPECT_FALSE(profile.IsOldUser());
  // Even a negative best score counts once it is not zero.
  profile.tableNodeAlt(4)->bestScore = -1;
  EXPECT_TRUE(profile.IsOldUser());
  gTableInfoHolder.Destroy();
}

TEST(UserProfileDefaults, DefaultValuesEmptyTheQueueAndMarkTheProfileForItsFirstSave) {
  UserProfile profile;
  EXPECT_TRUE(profile.isChanged()) << "a new profile is written at its first save";
  profile.AddEntry(1, 2, {}, ScoreListHandler::kNoValue);
  profile.setMusicVolume(0.2f);
  // Building the image counts as a save and clears the changed flag.
  profile.BuildImage();
  EXPECT_FALSE(profile.isChanged());
  // setDefaultValues empties the entry queue, resets the volumes and marks the profile changed, so
  // the defaults get written at the next save.
  profile.setDefaultValues();
  EXPECT_EQ(profile.entries.count, 0);
  EXPECT_FLOAT_EQ(profile.musicVolume(), UserProfileSFXSection::kDefaultVolume);
  EXPECT_TRUE(profile.isChanged());
}

}  // namespace
