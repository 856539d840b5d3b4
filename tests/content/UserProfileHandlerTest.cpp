/*
 * Tests the per-user profile: the sections object reading and rewriting the tool's per-user image,
 * refusing damaged images, and the singleton handler that files the profile under the user id. The
 * handler tests show the order in use: set a user, load, change a section, then save directly or
 * request a save or load that the process manager serves on a later update.
 */
#include "content/UserProfileHandler.h"

#include <string>

#include <gtest/gtest.h>

#include "platformlib/process/ProcessManager.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/content/ProfileTestSupport.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using ProfileTest::Bytes;
using ProfileTest::BytesOf;
namespace PT = ProfileTool;

TEST(PerUserProfile, TheToolsPerUserImageRoundTripsByteForByte) {
  const Bytes sample = PT::image(PT::samplePerUserSections(), false);
  cUserProfileSections sections;
  sections.ResetAll();
  ASSERT_TRUE(sections.SetValuesFrom(sample.data(), static_cast<std::int32_t>(sample.size())));
  // Each check reads one field from a different section, so a reader that skips a section or gets
  // a size wrong fails here.
  EXPECT_FLOAT_EQ(sections.sfx.values.musicVolume, 1.0f);
  EXPECT_EQ(sections.control.code(ControlSetting::nudge), 17);
  EXPECT_EQ(sections.tables.NodeAt(3).bestScore, 4200000);
  const Bytes written = BytesOf(sections.List().BuildImage(false));
  // A result of -1 means no byte differs, so the written image matches the tool's sample in both
  // length and content.
  EXPECT_EQ(ProfileTest::FirstDifference(written, sample), -1);
  // The first BuildImage counts as a save, so building again with nothing changed gives an empty
  // image.
  EXPECT_EQ(BytesOf(sections.BuildImage()), Bytes()) << "nothing changed since";
}

TEST(PerUserProfile, OnlyAWholeFileIsTaken) {
  const Bytes sample = PT::image(PT::samplePerUserSections(), false);
  // Each damage kind breaks the length field, the checksum, the body or the size in a different
  // way, and every one must be refused as a whole.
  for (PT::Damage how : {PT::Damage::LengthPlusOne, PT::Damage::NegativeLength, PT::Damage::ChecksumFlip,
                         PT::Damage::BodyFlip, PT::Damage::Truncated, PT::Damage::Empty}) {
    cUserProfileSections sections;
    sections.ResetAll();
    const Bytes damaged = PT::damage(sample, how);
    EXPECT_FALSE(sections.SetValuesFrom(damaged.data(), static_cast<std::int32_t>(damaged.size())))
        << PT::damageName(how);
    // A refused image leaves every section as ResetAll set it, so no partial read gets through.
    EXPECT_FLOAT_EQ(sections.sfx.values.musicVolume, UserProfileSFXSection::kDefaultVolume);
  }
}

// The handler is a service reached as a singleton; each test sets what it
// needs of it.
class UserProfileHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.documents = folder_.path;
    handler_ = PlatformLib::Singleton<cUserProfileHandler>::Get();
    // The singleton outlives each test, so both SetUp and TearDown clear the user and no test sees
    // another test's user.
    handler_->SetUserID(cUserProfileHandler::kNoUser);
  }
  void TearDown() override { handler_->SetUserID(cUserProfileHandler::kNoUser); }

  AppTest::FakePlatformServices services_;
  ContentTest::TempFolder folder_;
  cUserProfileHandler* handler_ = nullptr;
};

TEST_F(UserProfileHandlerTest, ItIsNeverValidAndWithoutAUserWritesNothing) {
  // IsValid is a compile-time false, so the handler can never report itself valid.
  static_assert(!cUserProfileHandler::IsValid());
  handler_->LoadUserProfile();
  handler_->sections.sfx.values.musicVolume = 0.1f;
  EXPECT_TRUE(handler_->SaveUserProfile().IsNull());
  // That file name is the one the kNoUser id would take, so its absence shows the save wrote
  // nothing.
  EXPECT_TRUE(folder_.read("profile_18446744073709551615.dat").empty());
}

TEST_F(UserProfileHandlerTest, AUsersFileIsNamedAfterTheUnsignedIdAndRoundTrips) {
  handler_->SetUserID(0xFFFFFFFFFFull);
  // 0xFFFFFFFFFF is 1099511627775 in decimal, and the file name spells the id out as an unsigned
  // number.
  EXPECT_EQ(ContentTest::str(handler_->GetProfileName()), folder_.file("profile_1099511627775.dat"));
  handler_->LoadUserProfile();  // no file: the defaults, loaded
  EXPECT_TRUE(handler_->IsLoaded());
  handler_->sections.sfx.values.musicVolume = 0.1f;
  const Bytes written = BytesOf(handler_->SaveUserProfile());
  ASSERT_FALSE(written.empty());
  const std::string file = folder_.read("profile_1099511627775.dat");
  EXPECT_EQ(Bytes(file.begin(), file.end()), written);
  // Loaded again, with the profile-loaded event.
  int loaded = 0;
  struct Counter {
    int* count;
    void On() { ++*count; }
  } counter{&loaded};
  // onLoaded stays subscribed only while it is in scope, so the counter sees just the loads below.
  PlatformLib::EventHandler<void()> onLoaded(handler_->profileLoaded,
                                             Jy::Delegate<void()>::create<Counter, &Counter::On>(counter));
  handler_->sections.sfx.values.musicVolume = 0.9f;
  handler_->LoadUserProfile();
  EXPECT_EQ(loaded, 1);
  EXPECT_FLOAT_EQ(handler_->sections.sfx.values.musicVolume, 0.1f);
  // A damaged file: the defaults, no event.
  folder_.write("profile_1099511627775.dat", std::string(written.begin(), written.end() - 1));
  handler_->LoadUserProfile();
  EXPECT_EQ(loaded, 1);
  EXPECT_FLOAT_EQ(handler_->sections.sfx.values.musicVolume, UserProfileSFXSection::kDefaultVolume);
  EXPECT_TRUE(handler_->IsLoaded());
}

TEST_F(UserProfileHandlerTest, RequestsAreServedAtItsNextStep) {
  handler_->SetUserID(7);
  handler_->LoadUserProfile();
  handler_->sections.control.values.nudgeSensitivity = 0.2f;
  handler_->Save();
  EXPECT_EQ(handler_->GetRequest(), cUserProfileHandler::RequestSave);
  // Save only records the request; the process manager's updates give the handler its step to
  // carry it out.
  for (int frame = 0; frame < 3; ++frame) PlatformLib::gProcessManager.Update();
  EXPECT_EQ(handler_->GetRequest(), cUserProfileHandler::RequestNone);
  EXPECT_FALSE(folder_.read("profile_7.dat").empty());
  handler_->sections.control.values.nudgeSensitivity = 0.9f;
  handler_->Load();
  for (int frame = 0; frame < 3; ++frame) PlatformLib::gProcessManager.Update();
  EXPECT_FLOAT_EQ(handler_->sections.control.values.nudgeSensitivity, 0.2f);
}

}  // namespace
