#pragma once

// A pause menu of the generated GUI packages over a table game that records
// what it is asked (FakeTableGame), with a string table whose texts are
// their keys: the fixture of the pause menu's screens.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "telemetry/MetricStat.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/menu/screens/FakeTableGame.h"

namespace MenuTest {

class PauseMenuGl : public PackageGlFixture {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;
  // Frames a screen takes to close (its buttons play out).
  static constexpr int kClosing = 180;

  PauseMenuGl(const char* config, std::initializer_list<const char*> keys)
      : PackageGlFixture(16), config_(config), keys_(keys) {}

  void SetUp() override {
    PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    savedTable_ = StringTable::sInstance;
    for (const char* key : keys_) {
      Jy::Ucs2 text;
      text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      strings.addData(key, text);
    }
    strings.sort();
    StringTable::sInstance = &strings;
    // Made once the GUI root is up.
    host = std::make_unique<cGUIPauseMenuObject>();
    host->CreateFrom(Jy::PureString(config_));
    host->addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    host->upload();
    host->postInitialize();
    game.host = host.get();
    cMenuTableGame::Install(&game);
  }
  void TearDown() override {
    cMenuTableGame::Install(nullptr);
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    if (host) {
      host->removeFrom();
      host->destroy();
      host.reset();
    }
    SettleProcesses();
    // A restart flushes the frame statistics, made on first use.
    cMetricStat::Destroy();
    StringTable::sInstance = savedTable_;
    PackageGlFixture::TearDown();
  }

  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      PlatformLib::gProcessManager.Update();
      host->process(kFrame);
      host->prerender();
    }
  }
  cLOMScreenLayer& Screens() const { return *host->GetMainScreenLayer(); }
  // The handler of the main screen layer's screen of that name, or null.
  template <class H>
  H* Handler(const char* screen) const {
    GUI::cGUIScreen* found = Screens().GetScreenByName(Jy::PureString(screen));
    return found != nullptr ? dynamic_cast<H*>(found->GetHandler()) : nullptr;
  }
  // The current screen's name.
  std::string Current() const {
    if (Screens().mCurrent == nullptr) return "<none>";
    const Jy::PureString name = Screens().mCurrent->GetName();
    return std::string(name.data, static_cast<std::size_t>(name.length));
  }
  // The one open box's text; "<n>" for n boxes.
  static std::string BoxText() {
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
    if (MsgBoxTest::HeldCount() != 1 || box == nullptr)
      return "<" + std::to_string(MsgBoxTest::HeldCount()) + ">";
    std::string out;
    for (std::int32_t i = 0; i < box->text.length; ++i) out += static_cast<char>(box->text.data[i]);
    return out;
  }

  StringTable strings;
  std::unique_ptr<cGUIPauseMenuObject> host;
  FakeTableGame game;

 private:
  const char* config_;
  std::vector<const char*> keys_;
  StringTable* savedTable_ = nullptr;
};

}  // namespace MenuTest
