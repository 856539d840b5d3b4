// The profile's load and save processes and the frame step that drives them:
// frames are counted and the save countdown runs on the frames' times, the
// save job on its worker thread is waited for by stepping the processes.
#include "content/ProfileProcesses.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "content/UserProfile.h"
#include "jy/core/EngineClock.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "telemetry/AppEvents.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/content/ProfileTestSupport.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FakePlatformServices.h"

namespace {

using ProfileTest::Bytes;
using ProfileTest::BytesOf;
namespace PT = ProfileTool;

// Sixty frames a second, and tests add one per frame to track elapsed time.
constexpr float kFrame = 1.0f / 60.0f;

// Counts the profile's change events.
struct ChangeEvents {
  int count = 0;
  void On(cObjectPtr) { ++count; }
  // Built from this object, so On counts into this instance, and a ChangeEvents must stay where it
  // was made while events can arrive. The count at 694 shows it is subscribed without any further
  // call.
  tEventEmitterRTIClass::HandlerType handler{
      cProfileChangedLiteEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<ChangeEvents, &ChangeEvents::On>(*this)};
};

// Each test gets a virtual clock and fake platform services whose documents folder is a fresh
// temporary folder, so it has a profile.dat of its own.
class ProfileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.documents = folder_.path;
    // Recorded so that TearDown can require every save a test started to have ended.
    savesRunning_ = gApplet.mProfileSavesRunning;
  }
  void TearDown() override {
    EXPECT_EQ(gApplet.mProfileSavesRunning, savesRunning_) << "every save was ended";
  }

  std::string Path() const { return folder_.file("profile.dat"); }
  void WriteFile(const Bytes& bytes) const {
    folder_.write("profile.dat", std::string(bytes.begin(), bytes.end()));
  }
  Bytes ReadFile() const {
    const std::string content = folder_.read("profile.dat");
    return Bytes(content.begin(), content.end());
  }
  // The file as the next start reads it.
  void Reread(UserProfile& into) const {
    ASSERT_TRUE(ProfileTest::Load(into, ReadFile()));
    EXPECT_FALSE(into.isCorrupt());
  }
  // One frame: the processes, then the profile's own step.
  static void Frame(UserProfile& profile, float dt = kFrame) {
    // Processes step before the profile, so a process that finishes in this frame is taken in by
    // the same frame's profile step.
    PlatformLib::gProcessManager.Update();
    profile.process(dt);
  }
  // Frames (of no time) until a started save has ended and been taken in.
  static void FinishSave(UserProfile& profile) {
    // Zero-time frames keep the save countdown still while the save's thread finishes, and
    // PumpUntil's result fails the test if it never does.
    ASSERT_TRUE(ProcTest::PumpUntil([&profile] {
      profile.process(0.0f);
      return profile.SaveProcess().IsNull();
    }));
  }
  // A profile whose load has been applied.
  void Loaded(UserProfile& profile) {
    profile.init();
    // At most five frames, the number a load needs before it reads the file.
    for (int frame = 0; frame < 5 && !profile.IsLoaded(); ++frame) Frame(profile);
    ASSERT_TRUE(profile.IsLoaded());
  }

  // Members are built in order: clock, services, then folder, and SetUp then points the documents
  // folder at the temporary one.
  Jy::ScopedVirtualClock clock_;
  AppTest::FakePlatformServices services_;
  ContentTest::TempFolder folder_;
  // The global count of running saves when the test began.
  std::int32_t savesRunning_ = 0;
};

TEST_F(ProfileFiles, TheLoadReadsTheFileOnTheFifthFrameAndThenTellsTheGame) {
  WriteFile(PT::image(PT::sampleSections()));
  ChangeEvents events;
  UserProfile profile;
  profile.init();
  EXPECT_EQ(ContentTest::str(profile.GetFilePath()), Path());
  // init starts the load process at once.
  ASSERT_FALSE(profile.LoadProcess().IsNull());
  for (int frame = 1; frame <= 4; ++frame) {
    Frame(profile);
    EXPECT_FALSE(profile.IsLoaded()) << "frame " << frame;
  }
  // Until the read, the profile keeps its default volume.
  EXPECT_FLOAT_EQ(profile.sfxVolume(), UserProfileSFXSection::kDefaultVolume);
  Frame(profile);
  EXPECT_TRUE(profile.IsLoaded());
  EXPECT_TRUE(profile.LoadProcess().IsNull());
  // One change event is sent when the load is applied.
  EXPECT_EQ(events.count, 1);
  EXPECT_FLOAT_EQ(profile.sfxVolume(), 0.25f);
  EXPECT_FALSE(profile.isCorrupt());
  EXPECT_FALSE(profile.IsSaveForced());
  // Once only.
  profile.init();
  // A second init starts no second load.
  EXPECT_TRUE(profile.LoadProcess().IsNull());
}

TEST_F(ProfileFiles, ASaveCutOffByAKillLeavesNoTemporaryFileAfterTheNextLoad) {
  // The profile is whole; its unfinished successor lies beside it.
  WriteFile(PT::image(PT::sampleSections()));
  folder_.write("profile.dat.tmp", "half a profile");
  UserProfile profile;
  Loaded(profile);
  EXPECT_FLOAT_EQ(profile.sfxVolume(), 0.25f);
  // The load removes the temporary file that a killed save left beside the profile.
  EXPECT_FALSE(std::filesystem::exists(folder_.file("profile.dat.tmp")));
  // Also when there is no profile yet.
  std::filesystem::remove(Path());
  folder_.write("profile.dat.tmp", "x");
  UserProfile fresh;
  Loaded(fresh);
  EXPECT_FALSE(std::filesystem::exists(folder_.file("profile.dat.tmp")));
}

TEST_F(ProfileFiles, AStartStraightToATableReadsTheProfileAtOnce) {
  WriteFile(PT::image(PT::sampleSections()));
  UserProfile profile;
  EXPECT_FALSE(profile.FinishLoad()) << "no load started";
  profile.init();
  Frame(profile);
  // After a single frame, FinishLoad reads the file at once instead of waiting for the fifth
  // frame.
  ASSERT_TRUE(profile.FinishLoad());
  EXPECT_FLOAT_EQ(profile.sfxVolume(), 0.25f);
  EXPECT_TRUE(profile.LoadProcess().IsNull());
  // The process, read already, ends at its next step without reading again.
  WriteFile(Bytes());
  for (int frame = 0; frame < 5; ++frame) Frame(profile);
  EXPECT_FLOAT_EQ(profile.sfxVolume(), 0.25f);
}

TEST_F(ProfileFiles, APlayerSignedInWhileTheProfileLoadsIsComparedWithTheLoadedOne) {
  WriteFile(PT::image(PT::sampleSections()));  // user 123456789, a best score on table 3
  struct Case {
    std::int64_t user;
    std::int64_t best3;
  };
  // User 123456789 matches the file's user and keeps the best score of 4200000. User 5 is another
  // player, so table 3's score drops to 0.
  for (const Case c : {Case{123456789, 4200000}, Case{5, 0}}) {
    UserProfile profile;
    profile.init();
    Frame(profile);
    // Sign-in comes after the first frame, while the load is still running.
    profile.ChangeUserID(c.user);
    for (int frame = 0; frame < 4; ++frame) Frame(profile);
    ASSERT_TRUE(profile.IsLoaded());
    EXPECT_EQ(profile.GetUserID(), c.user);
    EXPECT_EQ(profile.tables.NodeAt(3).bestScore, c.best3) << "another player's scores go";
  }
}

TEST_F(ProfileFiles, NoFileAnEmptyOneOrAFolderIsNoProfileYetNotADamagedOne) {
  struct Case {
    const char* what;
    void (*make)(const ContentTest::TempFolder&);
  };
  // Three forms of a missing profile: nothing, an empty file, and a directory in the file's place.
  const Case cases[] = {
      {"no file", [](const ContentTest::TempFolder&) {}},
      {"an empty file", [](const ContentTest::TempFolder& folder) { folder.write("profile.dat", ""); }},
      {"a folder", [](const ContentTest::TempFolder& folder) { folder.write("profile.dat/inside", "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all is used because the folder case leaves a directory at the profile path.
    std::filesystem::remove_all(Path());
    c.make(folder_);
    PlatformLib::PPtr<cZaruvidLoadProfileProcess> load = cZaruvidLoadProfileProcess::Create();
    load->Start();
    // The process manager alone, stepped five times, is enough for the load process to finish.
    for (int frame = 0; frame < 5; ++frame) PlatformLib::gProcessManager.Update();
    ASSERT_EQ(load->GetState(), PlatformLib::eProcessState::Finished);
    EXPECT_EQ(load->GetErrorCode(), kProfileLoadNoFile);
    EXPECT_TRUE(load->GetData().IsNull());

    UserProfile profile;
    // A volume set before the load survives it, because there was nothing to read.
    profile.setMusicVolume(0.2f);
    Loaded(profile);
    EXPECT_FALSE(profile.isCorrupt());
    EXPECT_FALSE(profile.IsSaveForced());
    EXPECT_FLOAT_EQ(profile.musicVolume(), 0.2f) << "memory keeps what it holds";
  }
}

TEST_F(ProfileFiles, AFileLargerThanAProfileCanBeIsDamagedAndNotRead) {
  {
    std::FILE* f = std::fopen(Path().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(f), kMaxProfileFileBytes + 1), 0);  // sparse: no 64 MiB written
    std::fclose(f);
  }
  UserProfile profile;
  profile.gameServer.SetUserID(5);
  Loaded(profile);
  EXPECT_TRUE(profile.IsSaveForced());
  EXPECT_TRUE(profile.isCorrupt());
  EXPECT_FALSE(profile.isCopy());
  EXPECT_EQ(profile.gameServer.GetUserID(), 0u) << "the sensitive data go";
  // The next save replaces it.
  profile.write_(false);
  FinishSave(profile);
  UserProfile reread;
  Reread(reread);
}

TEST_F(ProfileFiles, ADamagedFileGivesTheDefaultsIsKeptAsideAndIsReplacedAtTheNextSave) {
  // Damages the body of an otherwise whole sample image.
  const Bytes damaged = PT::damage(PT::image(PT::sampleSections()), PT::Damage::BodyFlip);
  WriteFile(damaged);
  UserProfile profile;
  Loaded(profile);
  EXPECT_TRUE(profile.isCorrupt());
  EXPECT_FLOAT_EQ(profile.sfxVolume(), UserProfileSFXSection::kDefaultVolume);
  // The kept-aside copy only appears after frames are pumped, so pumping goes on until
  // profile.dat.damaged has the full size, and its content is then compared byte for byte.
  ASSERT_TRUE(
      ProcTest::PumpUntil([&] { return folder_.read("profile.dat.damaged").size() == damaged.size(); }));
  EXPECT_EQ(folder_.read("profile.dat.damaged"), std::string(damaged.begin(), damaged.end()));
  // Nothing changed, yet the save is forced.
  ASSERT_TRUE(profile.write_());
  EXPECT_FALSE(profile.IsSaveForced());
  UserProfile reread;
  Reread(reread);
  FinishSave(profile);
}

TEST_F(ProfileFiles, NoSaveInTheFirstFiveSecondsThenOneAtTheFirstFrameASecondAfterTheRequest) {
  UserProfile profile;
  Loaded(profile);
  profile.setMusicVolume(0.2f);
  profile.write();
  // Loaded used up to five frames, so counting starts at 5 × 1/60 s.
  float elapsed = 5 * kFrame;
  while (profile.SaveProcess().IsNull() && elapsed < 10.0f) {
    Frame(profile);
    elapsed += kFrame;
  }
  // The save starts within two frames after 6 s. A save that has started clears the pending flag,
  // and the countdown restarts near kSaveInterval.
  EXPECT_GE(elapsed, 6.0f - 1e-3f);
  EXPECT_LT(elapsed, 6.0f + 2 * kFrame);
  EXPECT_FALSE(profile.IsSavePending());
  EXPECT_NEAR(profile.GetCountdown(), UserProfile::kSaveInterval, 2 * kFrame);
  FinishSave(profile);
  EXPECT_EQ(profile.GetSaveCount(), 1);
  UserProfile reread;
  Reread(reread);
  EXPECT_FLOAT_EQ(reread.musicVolume(), 0.2f);
}

TEST_F(ProfileFiles, ThreeRequestsWhileTheCountdownIsOutSaveOnceThreeSecondsLater) {
  UserProfile profile;
  Loaded(profile);
  // One frame of kStartCountdown drains the start countdown to 0, so only the request's own delay
  // remains.
  Frame(profile, UserProfile::kStartCountdown);
  EXPECT_FLOAT_EQ(profile.GetCountdown(), 0.0f);
  profile.setSfxVolume(0.6f);
  // Three requests merge into one save.
  profile.write();
  profile.write();
  profile.write();
  float elapsed = 0.0f;
  int saves = 0;
  while (elapsed < 10.0f) {
    // With half-second frames, the save must start on the sixth frame, at 3.0 s, and no other save
    // may follow within 10 s.
    Frame(profile, 0.5f);
    elapsed += 0.5f;
    if (!profile.SaveProcess().IsNull()) {
      ++saves;
      EXPECT_FLOAT_EQ(elapsed, 3.0f);
      FinishSave(profile);
    }
  }
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(profile.GetSaveCount(), 1);
}

TEST_F(ProfileFiles, ASaveWithNothingChangedWritesNothingButStillWaitsThirtySeconds) {
  WriteFile(PT::image(PT::sampleSections()));
  UserProfile profile;
  Loaded(profile);
  ASSERT_FALSE(profile.isChanged());
  const float before = profile.GetCountdown();
  // Nothing changed, so no process starts, yet the countdown still grows by kSaveInterval, and
  // write_() then reports that there is nothing to write.
  profile.write_(false);
  EXPECT_TRUE(profile.SaveProcess().IsNull()) << "no process";
  EXPECT_FLOAT_EQ(profile.GetCountdown(), before + UserProfile::kSaveInterval);
  EXPECT_FALSE(profile.write_());
  EXPECT_EQ(ReadFile(), PT::image(PT::sampleSections())) << "the file as it was";
}

TEST_F(ProfileFiles, ASaveWritesOnItsSecondFrameAndOneCancelledBeforeWritesNothing) {
  UserProfile profile;
  Loaded(profile);
  profile.setMusicVolume(0.3f);
  profile.write_(false);
  PlatformLib::PPtr<cZaruvidSaveProfileProcess> save = profile.SaveProcess();
  ASSERT_FALSE(save.IsNull());
  EXPECT_EQ(gApplet.mProfileSavesRunning, savesRunning_ + 1);
  // Cancelled before its first step, the save writes nothing and leaves its data pending and the
  // save forced.
  save->Cancel();
  FinishSave(profile);
  EXPECT_TRUE(ReadFile().empty()) << "cancelled in its first frame";
  EXPECT_TRUE(profile.IsSavePending()) << "what it would have written is still to save";
  EXPECT_TRUE(profile.IsSaveForced());

  profile.write_(false);
  // The first frame of a save only moves it on, and the write comes on its second frame.
  Frame(profile);
  EXPECT_TRUE(ReadFile().empty()) << "the first frame only moves on";
  FinishSave(profile);
  UserProfile reread;
  Reread(reread);
  EXPECT_FLOAT_EQ(reread.musicVolume(), 0.3f);
  EXPECT_EQ(profile.GetSaveCount(), 1);
}

TEST_F(ProfileFiles, AFailedWriteIsAnErrorAndTheSaveStaysPendingUntilOneSucceeds) {
  UserProfile profile;
  // The folder does not exist yet, so the first write fails.
  profile.SetFilePath(Jy::PureString((folder_.path + "/later/profile.dat").c_str()));
  Loaded(profile);
  profile.setMusicVolume(0.4f);
  profile.write_(false);
  PlatformLib::PPtr<cZaruvidSaveProfileProcess> save = profile.SaveProcess();
  FinishSave(profile);
  EXPECT_EQ(save->GetErrorCode(), -1);
  EXPECT_FALSE(save->IsSaved());
  EXPECT_TRUE(profile.IsSavePending());
  EXPECT_EQ(profile.GetSaveCount(), 0);
  // The folder appears; the retry writes although the image's sections had
  // already counted as saved.
  std::filesystem::create_directories(folder_.path + "/later");
  // One frame of kSaveInterval plus kStartCountdown runs out whatever countdown is left, so the
  // retry starts in that frame.
  Frame(profile, UserProfile::kSaveInterval + UserProfile::kStartCountdown);
  FinishSave(profile);
  EXPECT_EQ(profile.GetSaveCount(), 1);
  UserProfile reread;
  const std::string written = folder_.read("later/profile.dat");
  ASSERT_TRUE(ProfileTest::Load(reread, Bytes(written.begin(), written.end())));
  EXPECT_FLOAT_EQ(reread.musicVolume(), 0.4f);
}

TEST_F(ProfileFiles, TheFileIsForItsOwnerOnlyAndReplacedWhole) {
  UserProfile profile;
  Loaded(profile);
  // A user key puts sensitive data in the file, which must be readable by its owner only, mode
  // 0600.
  profile.gameServer.SetUserKey("secret");
  ASSERT_TRUE(profile.write_());
  struct stat info {};
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  FinishSave(profile);
  // An older image never replaces a newer one, whichever write comes last.
  const Bytes newer = PT::image(PT::sfxSection({0.1f, 0.1f, 0.1f}));
  const Bytes older = PT::image(PT::sfxSection({0.9f, 0.9f, 0.9f}));
  // Generations only rise, so second is newer than first.
  const std::uint64_t first = NextProfileGeneration();
  const std::uint64_t second = NextProfileGeneration();
  const auto buffer = [](const Bytes& bytes) {
    return PlatformLib::DataBuffer::Copy(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  };
  ASSERT_TRUE(WriteProfileFile(Jy::PureString(Path().c_str()), *buffer(newer), second, nullptr));
  // Writing the older image still returns true, but the file keeps the newer one.
  EXPECT_TRUE(WriteProfileFile(Jy::PureString(Path().c_str()), *buffer(older), first, nullptr));
  EXPECT_EQ(ReadFile(), newer);
}

TEST_F(ProfileFiles, ANewSaveCancelsARunningOneAndWritesEverything) {
  UserProfile profile;
  Loaded(profile);
  profile.setMusicVolume(0.3f);
  profile.write_(false);
  Frame(profile);  // the first save moves to its write
  profile.write_(false);
  EXPECT_FALSE(profile.SaveProcess().IsNull()) << "forced: the first may not have written";
  FinishSave(profile);
  UserProfile reread;
  // The reread shows the value that both saves held.
  Reread(reread);
  EXPECT_FLOAT_EQ(reread.musicVolume(), 0.3f);
}

TEST_F(ProfileFiles, AForcedWriteSavesAtOnceAndStillWaits) {
  UserProfile profile;
  Loaded(profile);
  profile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag] = 1;
  const float before = profile.GetCountdown();
  // Saves at once, moves the countdown on by kSaveInterval, and leaves a save request with the
  // profile handler.
  profile.forceWrite(false);
  EXPECT_FALSE(profile.SaveProcess().IsNull());
  EXPECT_FLOAT_EQ(profile.GetCountdown(), before + UserProfile::kSaveInterval);
  EXPECT_EQ(PlatformLib::Singleton<cUserProfileHandler>::Get()->GetRequest(),
            cUserProfileHandler::RequestSave);
  FinishSave(profile);
  UserProfile reread;
  Reread(reread);
  EXPECT_EQ(reread.aa.values.flags[UserProfileAASection::kTutorialSeenFlag], 1);
}

// One row of the table below: the profile's state before forceWrite, the argument it gets, and
// whether a save process starts.
struct ForcedWriteCase {
  const char* name;
  bool loaded;
  bool changed;
  bool always;
  bool saves;
};

// A forced write saves a loaded profile at once; an unchanged one only when
// asked to always write, and one never loaded not at all (its defaults
// would replace the file).
TEST_F(ProfileFiles, AForcedWriteSavesOnlyALoadedProfileAndAnUnchangedOneOnlyWhenAlways) {
  const ForcedWriteCase cases[] = {
      {"loaded, unchanged, always", true, false, true, true},
      {"loaded, unchanged", true, false, false, false},
      {"loaded, changed", true, true, false, true},
      {"never loaded, changed, always", false, true, true, false},
      {"never loaded, unchanged, always", false, false, true, false},
  };
  const Bytes stored = PT::image(PT::sfxSection({0.2f, 0.2f, 0.2f}));
  for (const ForcedWriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored file is written again for each case, since a case that saves replaces it.
    WriteFile(stored);
    UserProfile profile;
    if (c.loaded) {
      Loaded(profile);
      // Everything saved once: nothing counts as changed.
      profile.write_(false);
      FinishSave(profile);
      ASSERT_FALSE(profile.isChanged());
    }
    if (c.changed) profile.setMusicVolume(0.9f);
    // always set to true asks for a save even when nothing changed.
    profile.forceWrite(c.always);
    EXPECT_EQ(!profile.SaveProcess().IsNull(), c.saves);
    FinishSave(profile);
    // Only never-loaded cases check the file, because a save from them would have written defaults
    // over it.
    if (!c.loaded) {
      EXPECT_EQ(ReadFile(), stored) << "the file is as it was";
    }
  }
}

TEST_F(ProfileFiles, TheExitSaveWritesWhatIsLeftAndLeavesAnUnreadProfileAlone) {
  UserProfile unread;
  unread.setMusicVolume(0.7f);
  unread.write();
  // A profile that was never read refuses the exit save, and nothing reaches the file.
  EXPECT_FALSE(unread.FinishSaves());
  EXPECT_TRUE(ReadFile().empty());

  UserProfile profile;
  Loaded(profile);
  // FinishSaves returns true when nothing remains to write.
  EXPECT_TRUE(profile.FinishSaves()) << "nothing to do";
  profile.setMusicVolume(0.7f);
  profile.write();
  EXPECT_TRUE(profile.FinishSaves());
  UserProfile reread;
  Reread(reread);
  EXPECT_FLOAT_EQ(reread.musicVolume(), 0.7f);
  // A save on its way (its job queued or running) is finished at once.
  profile.setMusicVolume(0.8f);
  profile.write_(false);
  // Two frames take the save past its first step to its job.
  Frame(profile);
  Frame(profile);
  EXPECT_TRUE(profile.FinishSaves());
  UserProfile again;
  Reread(again);
  EXPECT_FLOAT_EQ(again.musicVolume(), 0.8f);
  // Drains the save process so that TearDown finds the running-save count back where it was.
  FinishSave(profile);
}

}  // namespace
