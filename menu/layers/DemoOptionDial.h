#pragma once

#include <cstdint>

#include "gui/components/DialSwitch.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"

// The list demo's dial: five options of one unit side by side along the
// dial's "Area", shown by a pool of option models ("Option0" … "Option4")
// placed along it. Each time it comes to rest it logs
// "gui list demo: dial rests on option N at P".
class cDemoOptionDial : public cDialSwitchComponent {
 public:
  static constexpr std::int32_t kOptions = 5;
  // Options a second while a button or the wheel turns it.
  static constexpr float kButtonSpeed = 3.0f;

  cDemoOptionDial(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie,
                  const Jy::PureString& path, std::int32_t id);

  void SetupNodes() override;
  void InitOptions() override { mPeriod = static_cast<float>(kOptions); }
  void DeactivateVisibleOptions(bool final) override;
  void DeactivateVisibleOption(std::int32_t visible) override { Release(mVisible[visible]); }
  void SetupVisibleOption(sVisibleOption& option, float bandOffset) override;
  void UpdateVisibleOption(sVisibleOption& option, float relative, float dialPosition) override;
  std::int32_t GetOptionNum() const override { return kOptions; }
  sOptionInfo GetOptionInfo(std::int32_t index) const override {
    return {static_cast<float>(index) + 0.5f, 1.0f};
  }
  void OnScrollFinished() override;

 private:
  void Release(sVisibleOption& option);

  cGUIJYMovieNodeOwner mPool[kOptions];
  bool mFree[kOptions] = {};
};
