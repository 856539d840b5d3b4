// A damaged profile at start-up, in the real program: the main menu says so
// in a box with one OK button, shown once; OK saves a whole profile at
// once, before the run ends; the next start loads it back and asks nothing.
// The watched runs are children of this test program (the engine starts
// once per process) that look at the box and the file after each frame;
// the player's run is the program itself, read from its trace and
// pictures.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup/HostApp.h"
#include "content/ProfileProcesses.h"
#include "content/UserProfile.h"
#include "host/Options.h"
#include "jy/core/System.h"
#include "jy/core/Ucs2.h"
#include "menu/GUIMsgBox.h"
#include "shell/StringTable.h"
#include "tests/app/startup/InkBands.h"
#include "tests/app/startup/PanelPixels.h"
#include "tests/app/startup/ProgramRun.h"
#include "tests/app/startup/SelfChild.h"
#include "tests/support/PictureFile.h"
#include "tools/guipack/GuiMenuKit.h"
#include "tools/profile/ProfileImageWriter.h"

namespace {

namespace fs = std::filesystem;
using ProfileTool::Bytes;

constexpr const char* kFolderVariable = "PINBALL_DAMAGED_PROFILE_FOLDER";
constexpr const char* kCaseVariable = "PINBALL_DAMAGED_PROFILE_CASE";

// The main menu opens at this frame and the box with it; the pad's first
// confirm shows the focus on OK, the second presses it, and the box slides
// away before its button's handler runs.
constexpr int kMainMenuFrame = 309;
constexpr int kFocusOk = 350;
constexpr int kPressOk = 370;
// The save's job runs on a worker thread: it reaches the disk within a few
// frames of the box's end, far sooner than a requested save would (a
// second at the least).
constexpr int kSaveWithin = 10;
constexpr int kWatchedFrames = kPressOk + 60;

// The recording of the pad's confirms (the gamepad word's 0x1) at the
// frames, each released on the next.
std::string confirms(const std::vector<int>& frames) {
  std::string out = "pinball-input 2\n";
  for (const int frame : frames) {
    out += std::to_string(frame) + " 0 0 0 0 0 0 0 1 0 0 0 0 0\n";
    out += std::to_string(frame + 1) + " 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  }
  return out;
}

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const std::string& path, const Bytes& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::uint32_t word(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// Why the bytes are not a whole "profile.dat" ("" when they are), read from
// the documented layout alone: the length of the rest, its CRC-32, the
// marker, and the ten sections in their order, each id and size, ending
// exactly at the end.
std::string wholeProfile(const Bytes& bytes) {
  if (bytes.size() < 12) return "only " + std::to_string(bytes.size()) + " bytes";
  if (word(bytes, 0) != bytes.size() - 8)
    return "length " + std::to_string(word(bytes, 0)) + " in a file of " + std::to_string(bytes.size());
  if (word(bytes, 4) != crc32(0, bytes.data() + 8, static_cast<uInt>(bytes.size() - 8)))
    return "CRC mismatch";
  if (word(bytes, 8) != 0xFFFFFFFFu) return "no marker";
  const std::int16_t ids[] = {0, 2, 3, 4, 5, 7, 8, 16, 12, 17};
  std::size_t at = 12;
  for (const std::int16_t id : ids) {
    if (bytes.size() - at < 6) return "section " + std::to_string(id) + " missing";
    const auto seen = static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8);
    const std::uint32_t size = word(bytes, at + 2);
    if (seen != id) return "section " + std::to_string(seen) + " where " + std::to_string(id) + " belongs";
    if (size > bytes.size() - at - 6) return "section " + std::to_string(id) + " past the end";
    at += 6 + size;
  }
  return at == bytes.size() ? "" : std::to_string(bytes.size() - at) + " bytes after the sections";
}

constexpr std::int16_t kSfxSection = 4;

// A section of a whole profile, its header included; empty when it has none.
Bytes sectionOf(const Bytes& bytes, std::int16_t id) {
  if (!wholeProfile(bytes).empty()) return Bytes();
  for (std::size_t at = 12; at < bytes.size();) {
    const std::size_t end = at + 6 + word(bytes, at + 2);
    if (static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8) == id)
      return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
    at = end;
  }
  return Bytes();
}

// ---------------------------------------------------------------- watched

// A platform whose load restores a damaged profile from its copy: it ends
// with the copy's bytes and says so.
class CopyRestoringLoad final : public cZaruvidLoadProfileProcess {
 public:
  CopyRestoringLoad(const Jy::PureString& path, const Bytes& copy) : cZaruvidLoadProfileProcess(path) {
    mData = PlatformLib::DataBuffer::Copy(copy.data(), static_cast<std::int32_t>(copy.size()));
  }
  void FinishNow() override {
    if (!HasError()) SetError(kProfileLoadCorruptCopy);
  }

 protected:
  bool OnWork(double) override {
    FinishNow();
    return true;
  }
};

// What a watched run saw, as "name value" lines.
struct Seen {
  // The keys of the boxes the main channel showed, in order, each time one
  // came up ("other" for a text of no key the test knows), and the buttons'
  // keys of the damaged profile's box.
  std::string boxes, buttons;
  // The frame the damaged profile's box first showed, and the first frame
  // it was gone again.
  int shownAt = -1, goneAt = -1;
  // The last frame the file still held the bytes the run started with, the
  // first frame the profile had saved, and what the file was then.
  int untouchedUntil = -1, savedAt = -1;
  std::string savedFile = "not saved";
};

std::string keyOf(const Jy::PureUcs2& text) {
  if (StringTable::sInstance == nullptr) return "other";
  for (const char* key : {"PROFILE_CORRUPT", "SYS_PROFILE_COPY"}) {
    if (StringTable::sInstance->getData(Jy::PureString(key)) == text) return key;
  }
  return "other";
}

std::string text(const Jy::PureString& value) {
  return std::string(value.data, static_cast<std::size_t>(value.length));
}

// The child: runs the program to its main menu on the folder's damaged
// profile (in its own documents folder: this program gives each run a home
// of its own), presses OK, and writes what it saw and the file it left.
// Never runs on its own.
TEST(DamagedProfileRunChild, DISABLED_PressesOkOnTheBox) {
  const char* dir = std::getenv(kFolderVariable);
  const char* kase = std::getenv(kCaseVariable);
  ASSERT_NE(dir, nullptr);
  ASSERT_NE(kase, nullptr);
  const std::string folder = dir;
  const std::string input = folder + "/ok.txt";
  std::ofstream(input) << confirms({kFocusOk, kPressOk});
  const bool copy = std::string(kase) == "copy";
  const Bytes copyBytes = readBytes(folder + "/copy.dat");
  fs::current_path(fs::path(PINBALL_PROGRAM).parent_path());
  char program[] = "pinball";
  char* argv[] = {program, nullptr};
  Jy::initializeSystem(1, argv);
  const std::string path = text(getProfileName());
  const Bytes before = readBytes(folder + "/profile.dat");
  ASSERT_TRUE(writeBytes(path, before)) << path;
  Host::Options options;
  options.headless = options.headlessByChoice = options.frameLimitGiven = true;
  options.frames = kWatchedFrames;
  options.width = 90;
  options.height = 160;
  options.inputPath = input;
  options.drawOnlyShots = true;

  Seen seen;
  const cGUIMsgBoxInstance* showing = nullptr;
  const FrameObserver afterFrame = [&](std::uint64_t frame) {
    // The platform's load takes the place of the default one as soon as
    // the start-up begins it, before it has read anything.
    if (copy && userProfile.IsInitialised() && !userProfile.IsLoaded() && !gLoadProcess.IsNull() &&
        dynamic_cast<CopyRestoringLoad*>(gLoadProcess.Get()) == nullptr) {
      gLoadProcess->Cancel();
      gLoadProcess = new CopyRestoringLoad(getProfileName(), copyBytes);
      gLoadProcess->Start();
    }
    const cGUIMsgBoxHandler* boxes = cGUIMsgBoxHandler::Peek();
    const cGUIMsgBoxInstance* box =
        boxes != nullptr ? boxes->GetChannel(1)->GetCurrent() : static_cast<cGUIMsgBoxInstance*>(nullptr);
    const bool shown = box != nullptr && box->IsShown();
    if (shown && box != showing) {
      const std::string key = keyOf(box->text);
      seen.boxes += (seen.boxes.empty() ? "" : ",") + key;
      const auto* standard = dynamic_cast<const cGUIDefaultMsgBoxInstance*>(box);
      if (key != "other" && seen.shownAt < 0 && standard != nullptr) {
        seen.shownAt = static_cast<int>(frame);
        for (std::int32_t i = 0; i < standard->GetButtonCount(); ++i)
          seen.buttons += (seen.buttons.empty() ? "" : ",") + text(standard->GetButton(i).textKey);
      }
    }
    if (seen.shownAt >= 0 && seen.goneAt < 0 && (!shown || keyOf(box->text) == "other"))
      seen.goneAt = static_cast<int>(frame);
    showing = shown ? box : nullptr;
    const Bytes now = readBytes(path);
    if (now == before && seen.untouchedUntil == static_cast<int>(frame) - 1)
      seen.untouchedUntil = static_cast<int>(frame);
    if (seen.savedAt < 0 && userProfile.GetSaveCount() > 0) {
      seen.savedAt = static_cast<int>(frame);
      const std::string why = wholeProfile(now);
      seen.savedFile = why.empty() ? "whole" : why;
    }
  };
  sRunSummary summary;
  std::string error;
  EXPECT_TRUE(runApplication(options, summary, error, afterFrame)) << error;
  Jy::shutdownSystem();
  EXPECT_TRUE(writeBytes(folder + "/after.dat", readBytes(path)));
  std::ofstream(folder + "/seen.txt")
      << "boxes " << seen.boxes << "\nbuttons " << seen.buttons << "\nshownAt " << seen.shownAt << "\ngoneAt "
      << seen.goneAt << "\nuntouchedUntil " << seen.untouchedUntil << "\nsavedAt " << seen.savedAt
      << "\nsavedFile " << seen.savedFile << "\n";
}

std::map<std::string, std::string> readSeen(const std::string& path) {
  std::map<std::string, std::string> out;
  for (const std::string& line : ProgramRun::lines(ProgramRun::readFile(path))) {
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) out[line.substr(0, space)] = line.substr(space + 1);
  }
  return out;
}

// A damaged file, and one the platform restored from its copy, each show
// their box at the main menu, once, with OK alone, over the terms a reset
// profile asks again. Nothing touches the file until OK; the box's end
// writes a whole profile at once: the defaults, or the copy's settings
// without its game-server login.
TEST(DamagedProfileRun, TheBoxShowsOnceAndItsOkWritesAWholeProfileAtOnce) {
  struct Case {
    const char* name;
    ProfileTool::Damage damage;
    const char* key;
    // The boxes from the damaged profile's on.
    const char* boxes;
    bool copysSettings;
  };
  const Bytes whole = ProfileTool::image(ProfileTool::sampleSections());
  ASSERT_EQ(wholeProfile(whole), "");
  // A reset profile asks for the terms again: they wait behind the box and
  // come back after it. The copy had them accepted.
  for (const Case c :
       {Case{"damaged", ProfileTool::Damage::BodyFlip, "PROFILE_CORRUPT", "PROFILE_CORRUPT,other", false},
        Case{"copy", ProfileTool::Damage::ChecksumFlip, "SYS_PROFILE_COPY", "SYS_PROFILE_COPY", true}}) {
    SCOPED_TRACE(c.name);
    const std::string dir = ProgramRun::makeFolder();
    ASSERT_FALSE(dir.empty());
    const Bytes damaged = ProfileTool::damage(whole, c.damage);
    ASSERT_NE(wholeProfile(damaged), "");
    ASSERT_TRUE(writeBytes(dir + "/profile.dat", damaged));
    ASSERT_TRUE(writeBytes(dir + "/copy.dat", whole));
    EXPECT_TRUE(ProgramRun::runSelfChild(
        "DamagedProfileRunChild.*", dir,
        {std::string(kFolderVariable) + "=" + dir, std::string(kCaseVariable) + "=" + c.name}));
    std::map<std::string, std::string> seen = readSeen(dir + "/seen.txt");
    const std::string boxes = seen["boxes"];
    const std::size_t first = boxes.find(c.key);
    ASSERT_NE(first, std::string::npos) << boxes;
    EXPECT_EQ(boxes.substr(first), c.boxes) << boxes;
    int showings = 0;
    for (const char* key : {"PROFILE_CORRUPT", "SYS_PROFILE_COPY"})
      for (std::size_t at = boxes.find(key); at != std::string::npos; at = boxes.find(key, at + 1))
        ++showings;
    EXPECT_EQ(showings, 1) << boxes;
    EXPECT_EQ(seen["buttons"], "MBOK");
    const int shownAt = std::atoi(seen["shownAt"].c_str()), goneAt = std::atoi(seen["goneAt"].c_str()),
              savedAt = std::atoi(seen["savedAt"].c_str());
    // Up with the main menu, gone after the press.
    EXPECT_GE(shownAt, kMainMenuFrame);
    EXPECT_LT(shownAt, kFocusOk);
    EXPECT_GT(goneAt, kPressOk);
    // Nothing wrote the file before the box's end; the end wrote it whole
    // within a few frames.
    EXPECT_GE(std::atoi(seen["untouchedUntil"].c_str()), goneAt - 1);
    EXPECT_GE(savedAt, goneAt);
    EXPECT_LE(savedAt, goneAt + kSaveWithin);
    EXPECT_EQ(seen["savedFile"], "whole");
    const Bytes after = readBytes(dir + "/after.dat");
    EXPECT_EQ(wholeProfile(after), "");
    EXPECT_EQ(sectionOf(after, kSfxSection) == sectionOf(whole, kSfxSection), c.copysSettings);
    const std::string login = "key-0123456789";
    ASSERT_NE(std::search(whole.begin(), whole.end(), login.begin(), login.end()), whole.end());
    EXPECT_EQ(std::search(after.begin(), after.end(), login.begin(), login.end()), after.end());
    fs::remove_all(dir);
  }
}

// ---------------------------------------------------------------- the player's run

// The box's pixels in a picture of the main menu, whose camera shows the
// kit's units: the window's colour, the type in its text's rectangle, and
// the captions along the buttons' row below their gloss (thin strokes,
// blended at this size: only they are light there), in the middle and at
// either side.
struct BoxPixels {
  int window = 0;
  InkBands::Bands text, middle, sides;
};

BoxPixels boxPixels(const PictureFile& picture) {
  using GuiPack::kMsgBoxButtonHeight, GuiPack::kMsgBoxButtonWidth, GuiPack::kMsgBoxButtonY;
  const std::array<int, 3> window = {GuiPack::kMsgBoxTextures[0].rgba[0], GuiPack::kMsgBoxTextures[0].rgba[1],
                                     GuiPack::kMsgBoxTextures[0].rgba[2]};
  // Ink at least `floor` in red and green, from `left` to `right` across.
  const auto ink = [&](float left, float right, float top, float bottom, int floor) {
    const PanelPixels::Box box = PanelPixels::kitBox(picture, left, right, top, bottom);
    return InkBands::of(
        picture, box.left, box.top, box.right, box.bottom,
        [floor](const std::array<std::uint8_t, 4>& p) { return p[0] >= floor && p[1] >= floor; });
  };
  BoxPixels out;
  out.window = ProgramRun::countColour(picture, window, picture.width / 4, picture.width * 3 / 4);
  const float textTop = GuiPack::kMsgBoxTextY + GuiPack::kMsgBoxTextHeight / 2.0f;
  const float textSide = GuiPack::kMsgBoxWidth / 2.0f - 0.15f;
  out.text = ink(-textSide, textSide, textTop, textTop - GuiPack::kMsgBoxTextHeight, 170);
  const float rowTop = kMsgBoxButtonY - 0.05f + kMsgBoxButtonHeight / 4.0f;
  const float rowBottom = rowTop - kMsgBoxButtonHeight / 2.0f;
  const float middle = kMsgBoxButtonWidth / 2.0f - 0.2f;
  out.middle = ink(-middle, middle, rowTop, rowBottom, 120);
  const float outer = GuiPack::kMsgBoxButtonX[2] + kMsgBoxButtonWidth / 2.0f, inner = middle + 0.3f;
  out.sides.count =
      ink(-outer, -inner, rowTop, rowBottom, 120).count + ink(inner, outer, rowTop, rowBottom, 120).count;
  return out;
}

class DamagedProfilePlayerRun : public ProgramRun::Fixture {};

// The player starts the program on a profile whose last quarter is gone: the
// main menu shows the box, OK alone on it, over the terms the reset profile
// asks again; OK takes it away, the terms come back and are accepted. The
// file is whole afterwards, the damaged bytes kept beside it, and the next
// start loads it: neither the box nor the terms are asked again.
TEST_F(DamagedProfilePlayerRun, TheBoxShowsItsOkLeavesAWholeProfileAndTheNextStartAsksNothing) {
  const std::string documents = dir_ + "/.local/share/pinball/Documents";
  const Bytes damaged =
      ProfileTool::damage(ProfileTool::image(ProfileTool::sampleSections()), ProfileTool::Damage::Truncated);
  ASSERT_TRUE(writeBytes(documents + "/profile.dat", damaged));
  const std::string input = dir_ + "/ok.txt";
  // OK, then the terms' first button (accept).
  constexpr int kAcceptFocus = 450, kAccept = 470, kFrames = 530;
  std::ofstream(input) << confirms({kFocusOk, kPressOk, kAcceptFocus, kAccept});
  constexpr int kBoxShot = 340, kLastShot = kFrames - 10;
  std::string output;
  ASSERT_EQ(ProgramRun::runPinball(
                "--headless --frames " + std::to_string(kFrames) + " --size 180x320 --input '" + input +
                    "' --keep-profile --trace '" + dir_ + "/trace.txt' --screenshot '" + dir_ +
                    "/box.png' --screenshot-at " + std::to_string(kBoxShot) + "," + std::to_string(kLastShot),
                dir_ + "/out.txt", output, dir_),
            0)
      << output;
  ProgramRun::expectNothingMissing(output);

  // The box is no screen: over the start-up screen, the terms wait behind
  // it and come back once it went.
  std::vector<long long> stepFrames;
  const std::vector<std::string> steps =
      ProgramRun::roadSteps(ProgramRun::readFile(dir_ + "/trace.txt"), stepFrames);
  std::vector<std::string> after;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (stepFrames[i] > kBoxShot) after.push_back(steps[i]);
  const std::vector<std::string> expected = {"main menu SpecialMsgBoxPopup", "main menu StartupScreen"};
  EXPECT_EQ(after, expected);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i] == "main menu SpecialMsgBoxPopup" && stepFrames[i] > kBoxShot) {
      EXPECT_GT(stepFrames[i], kPressOk);
      EXPECT_LT(stepFrames[i], kAcceptFocus);
    }
  }

  PictureFile shown, last;
  std::string error;
  ASSERT_TRUE(shown.load(dir_ + "/box-" + std::to_string(kBoxShot) + ".png", error)) << error;
  ASSERT_TRUE(last.load(dir_ + "/box-" + std::to_string(kLastShot) + ".png", error)) << error;
  const BoxPixels box = boxPixels(shown);
  EXPECT_GT(box.window, 50) << "no box's window";
  // Its text in lines of readable type, one caption on the one button.
  EXPECT_GE(box.text.count, 1);
  EXPECT_GE(box.text.tallest, 6) << "the text is too small to read";
  EXPECT_EQ(box.middle.count, 1) << "no caption on the middle button, or one in pieces";
  EXPECT_GE(box.middle.tallest, 5) << "the caption is too small to read";
  EXPECT_EQ(box.sides.count, 0) << "more buttons than OK";
  // A stray pixel of the window's colour is no box.
  EXPECT_LT(boxPixels(last).window, 10) << "a box stayed";

  // A whole profile, the damaged bytes beside it.
  EXPECT_EQ(wholeProfile(readBytes(documents + "/profile.dat")), "");
  EXPECT_EQ(readBytes(documents + "/profile.dat.damaged"), damaged);

  // The next start: the profile loads, nothing is asked.
  ASSERT_EQ(ProgramRun::runPinball("--headless --frames " + std::to_string(kBoxShot + 20) +
                                       " --size 180x320 --trace '" + dir_ + "/next.txt' --screenshot '" +
                                       dir_ + "/next.png' --screenshot-at " + std::to_string(kBoxShot),
                                   dir_ + "/next-out.txt", output, dir_),
            0)
      << output;
  stepFrames.clear();
  const std::vector<std::string> nextSteps =
      ProgramRun::roadSteps(ProgramRun::readFile(dir_ + "/next.txt"), stepFrames);
  ASSERT_FALSE(nextSteps.empty());
  EXPECT_EQ(nextSteps.back(), "main menu StartupScreen");
  EXPECT_EQ(std::find(nextSteps.begin(), nextSteps.end(), "main menu SpecialMsgBoxPopup"), nextSteps.end());
  PictureFile next;
  ASSERT_TRUE(next.load(dir_ + "/next-" + std::to_string(kBoxShot) + ".png", error)) << error;
  EXPECT_LT(boxPixels(next).window, 10) << "the box again";
  EXPECT_EQ(readBytes(documents + "/profile.dat.damaged"), damaged);
  EXPECT_EQ(wholeProfile(readBytes(documents + "/profile.dat")), "");
}

}  // namespace
