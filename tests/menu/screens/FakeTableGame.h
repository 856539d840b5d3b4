/*
 * Stands in for the running table game behind cMenuTableGame. Each getter answers from a public
 * field a test sets, and each action appends a short tag to calls, so a test can check both what a
 * screen was told and the order of what it asked. The table id is fixed at 7 and the input
 * orientation at 1. Stored state is written as the bytes 0, 1, 2 and so on up to stateSize, and
 * read back into restored, with acceptState deciding whether a restore is accepted. GetPauseMenu
 * answers host when it is set, so a real pause menu can take the place of the fake's own.
 */
#pragma once

// The running table game as the menus see it, for the screens' tests: it
// records what the screens ask of it and answers from its fields.

#include <cstdint>
#include <string>
#include <vector>

#include "menu/GUIPauseMenuObject.h"
#include "menu/MenuTableGame.h"
#include "shell/CommonHelpers.h"
#include "vornix/DataBufferIOHandler.h"

namespace MenuTest {

class FakeTableGame : public cMenuTableGame {
 public:
  std::int32_t GetPlayTableID() const override { return 7; }
  std::int32_t GetGameType() const override { return type; }
  bool HasActiveBooster() const override { return booster; }
  bool HasTable() const override { return table; }
  bool IsGameRunning() const override { return running; }
  bool IsGameOver() const override { return over; }
  bool HasTableGuideSaveData() const override { return guideData; }
  void ResetBoosters() override { calls.push_back("resetboosters"); }
  void Restart() override { calls.push_back("restart"); }
  cGUIPauseMenuObject& GetPauseMenu() override { return host != nullptr ? *host : pause; }
  void OpenOperatorMenu() override { calls.push_back("opmenu"); }
  void SetArmSensitivity(float sensitivity) override { arm.push_back(sensitivity); }
  void HowToPlayStart() override { calls.push_back("guide:start"); }
  void HowToPlayPage(std::int32_t page) override { calls.push_back("guide:" + std::to_string(page)); }
  void HowToPlayFinish() override { calls.push_back("guide:finish"); }
  // No table means no viewport, so viewport changes have nothing to reach.
  sViewportDefinition* GetViewport() override { return table ? &viewport : nullptr; }
  std::int32_t GetInputOrientation() const override { return 1; }
  // Stops with false as soon as the buffer has no room for another byte; with stateSize 300 the
  // bytes run 0 to 255 and then 0 to 43 again.
  bool GetStoredState(DataBufferIOHandler& out) override {
    for (std::int32_t i = 0; i < stateSize; ++i) {
      if (!out.Fits(1)) return false;
      out.WriteByte(static_cast<std::uint8_t>(i));
    }
    return true;
  }
  // Reads every remaining byte even when acceptState refuses it, so restored always shows what
  // arrived.
  bool SetStoredState(DataBufferIOHandler& in) override {
    restored.clear();
    while (in.GetRemaining() > 0) restored.push_back(in.ReadByte());
    return acceptState;
  }

  void SetTGSaveData(const PlatformLib::PPtr<PlatformLib::DataBuffer>& data) override {
    guideSave = data;
    calls.push_back(data.IsNull() ? "guidedata:none" : "guidedata:" + std::to_string(data->GetLength()));
  }
  std::int32_t GetStatsNum() const override { return static_cast<std::int32_t>(stats.size()); }
  std::u16string GetStatName(std::int32_t i) const override {
    return i >= 0 && i < GetStatsNum() ? stats[static_cast<std::size_t>(i)].name : std::u16string();
  }
  std::u16string GetStatValue(std::int32_t i, bool allTime) const override {
    if (i < 0 || i >= GetStatsNum()) return {};
    const Stat& stat = stats[static_cast<std::size_t>(i)];
    // One character, u'0' plus the value: a total of 3 reads u"3".
    return std::u16string(1, static_cast<char16_t>(u'0' + (allTime ? stat.total : stat.sinceReset)));
  }
  void ResetBookings() override {
    calls.push_back("resetbookings");
    // Only the since-reset values are zeroed; totals stay.
    for (Stat& stat : stats) stat.sinceReset = 0;
  }

  // A statistic's name and its values, one digit each.
  struct Stat {
    std::u16string name;
    int total = 0;
    int sinceReset = 0;
  };
  std::vector<Stat> stats;
  PlatformLib::PPtr<PlatformLib::DataBuffer> guideSave;
  std::int32_t type = 0;
  bool booster = false, table = true, running = true, over = false, guideData = false, acceptState = true;
  std::int32_t stateSize = 16;
  std::vector<std::uint8_t> restored;
  std::vector<std::string> calls;
  std::vector<float> arm;
  cGUIPauseMenuObject pause;
  // The pause menu the game answers instead of its own, when set.
  cGUIPauseMenuObject* host = nullptr;
  sViewportDefinition viewport;
};

}  // namespace MenuTest
