#pragma once

// A script-only running table with a display, the block font and an
// operator menu ("om", with the font), for the menu's tree, messages,
// routing and testers; keys come through the controller's active node as
// the running table hands them over.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/operatormenu/GUIMessages.h"
#include "rvn/operatormenu/GUITesters.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/sound/SampleBase.h"
#include "table/Controller.h"
#include "tests/rvn/dotmatrix/MessageTestSupport.h"

namespace MenuTest {

// A sample that counts its plays instead of playing; "physical" makes it a
// physical sound.
class SoundProbe : public VXTargetClass<SoundProbe, SampleBase> {
 public:
  bool physical = false;
  std::int32_t plays = 0;
  static void DescribeType(VXTypeBuilder<SoundProbe>& type) {
    type.Name("SoundProbe");
    type.Property<&SoundProbe::physical>("physical", VX_PROVIDER(VXBoolPVP, false), 0);
  }
  SfxInstance Play() override {
    ++plays;
    return SfxInstance();
  }
  bool IsPhysicalSound() override { return physical; }
};

// Logs the void, integer and focus values it is sent, by its short name.
class Probe : public VXTargetClass<Probe, VXTarget> {
 public:
  static inline std::vector<std::string> sLog;
  static void DescribeType(VXTypeBuilder<Probe>& type) {
    type.Name("MenuProbe");
    type.Slot<&Probe::Onvoid>("void");
    type.Slot<&Probe::Onint>("int");
    type.Slot<&Probe::Onfocus>("focus");
  }
  void Onvoid() { sLog.push_back(Short(this)); }
  void Onint(const std::int64_t& n) { sLog.push_back(Short(this) + " " + std::to_string(n)); }
  void Onfocus(const Focus& f) {
    sLog.push_back(Short(this) + " " + (f.element != nullptr ? Short(f.element) : std::string("none")));
  }
  static std::string Short(const VXTarget* object) { return ::DotMatrixTest::ShortName(object); }
};

// A menu that counts the frames it idles.
class IdleMenu : public VXTargetClass<IdleMenu, GUIMenu> {
 public:
  std::int32_t idles = 0;
  std::int32_t idleFromTick = -1;
  static void DescribeType(VXTypeBuilder<IdleMenu>& type) { type.Name("IdleMenu"); }
  void Idle() override {
    if (idles++ == 0) idleFromTick = Menu()->GetTicks();
  }
};

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : ", ") + line;
  return all;
}

// (variable, type, full name); an empty full name is "Table." and the
// variable.
using Object = std::tuple<std::string, std::string, std::string>;

inline std::string Script(const std::vector<Object>& objects, const std::vector<std::string>& lines) {
  std::vector<std::string> types;
  std::string build;
  for (const auto& [name, type, full] : objects) {
    std::size_t index = 0;
    while (index < types.size() && types[index] != type) ++index;
    if (index == types.size()) types.push_back(type);
    build +=
        name + " = obj(" + std::to_string(index) + ", \"" + (full.empty() ? "Table." + name : full) + "\")\n";
  }
  std::string text = "setupTypeTable([\n";
  for (const std::string& type : types) text += "    \"" + type + "\",\n";
  text += "])\nbd = \"Bench\"\ndef build():\n" + build;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

constexpr std::uint32_t kEnter = OperatorMenuButtons::kEnterMask;
constexpr std::uint32_t kBack = OperatorMenuButtons::kBackMask;
constexpr std::uint32_t kLeft = 1u << 6;
constexpr std::uint32_t kRight = 1u << 5;
constexpr std::uint32_t kDown = 1u << 4;

class MenuFixture : public ::DotMatrixTest::MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    RegisterOperatorMenuTypes();
    VXRegisterTypes<SoundProbe, Probe, IdleMenu>();
    Probe::sLog.clear();
    ClearInput();
  }
  void TearDown() override {
    ClearInput();
    t_.reset();
    MessageTest::TearDown();
  }
  static void ClearInput() { *controller.activeNode = Controller::Node(); }

  // The objects after the font "f" and before the menu "om" (or after it
  // with menuFirst), the lines after the font's and the menu's.
  void Build(std::vector<Object> objects, std::vector<std::string> lines, bool menuFirst = false) {
    objects.insert(objects.begin(), Object{"f", "Font", ""});
    objects.insert(menuFirst ? objects.begin() + 1 : objects.end(), Object{"om", "OperatorMenu", ""});
    lines.insert(lines.begin(), {"f.font_file = \"block.dmf\"", "f.Border = \"Transparent\"", "om.font = f"});
    t_ = std::make_unique<::DotMatrixTest::Table>(Script(objects, lines));
    EXPECT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
    t_->Start();
    menu_ = t_->Find<OperatorMenu>("om");
    ASSERT_NE(menu_, nullptr);
  }
  template <class T>
  T* Get(const char* name) {
    return t_->Find<T>(name);
  }
  // One frame as the running table gives it: the game clock, then the menu
  // with the frame's keys and stick.
  bool Frame(std::uint32_t pressed = 0, float stickX = 0.0f, float dt = 1.0f / 60.0f) {
    Controller::Node& node = *controller.activeNode;
    node.previousAxes[0] = node.axes[0];
    node.axes[0] = stickX;
    node.buttonsPressed = pressed;
    t_->table->AdvanceGameClock(dt);
    const bool open = menu_->Process(dt);
    node.buttonsPressed = 0;
    return open;
  }
  std::string Current() const {
    return menu_->GetCurrent() != nullptr ? ::DotMatrixTest::ShortName(menu_->GetCurrent()) : "none";
  }
  std::vector<std::string> Rows() const { return DmdTest::bufferRows(t_->device.presentBuffer()); }
  // Lit columns of rows top..top+height-1: first and last, -1 when none.
  std::pair<std::int32_t, std::int32_t> LitColumns(std::int32_t top, std::int32_t height) const {
    std::int32_t first = -1, last = -1;
    const std::uint8_t* buffer = t_->device.presentBuffer();
    for (std::int32_t y = std::max(top, 0); y < top + height && y < DotMatrixDevice::kHeight; ++y) {
      for (std::int32_t x = 0; x < DotMatrixDevice::kWidth; ++x) {
        if (buffer[y * DotMatrixDevice::kWidth + x] == 0) continue;
        if (first < 0 || x < first) first = x;
        last = std::max(last, x);
      }
    }
    return {first, last};
  }
  // Lit rows: first and last, -1 when none.
  std::pair<std::int32_t, std::int32_t> LitRows() const {
    std::int32_t first = -1, last = -1;
    const std::uint8_t* buffer = t_->device.presentBuffer();
    for (std::int32_t i = 0; i < DotMatrixDevice::kBufferSize; ++i) {
      if (buffer[i] == 0) continue;
      const std::int32_t y = i / DotMatrixDevice::kWidth;
      if (first < 0) first = y;
      last = y;
    }
    return {first, last};
  }

  std::unique_ptr<::DotMatrixTest::Table> t_;
  OperatorMenu* menu_ = nullptr;
};

}  // namespace MenuTest
