#pragma once

#include <cstdint>

#include "gui/screens/GUIScreen.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"

// A menu screen with a landscape and a portrait movie: it shows the one of
// the interface's orientation when it activates, and inside the screen
// layer's background movies when the layer offers them.
class cOrientedScreen : public GUI::cGUIScreen {
 public:
  // The landscape movie is the screen's own movie.
  cOrientedScreen(GUI::cGUIScreenHandler* handler, const Jy::PureString& name,
                  const Jy::PureString& landscape, const Jy::PureString& portrait,
                  GUI::cGUIScreenCollection* collection);
  ~cOrientedScreen() override;

  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library, Jy::Fp::Scene* scene) override;
  void PostInitialize() override;
  // Orientations 1 and 3 show the portrait movie, 0 and 2 the landscape
  // one; others are a broken precondition.
  void Activate(std::uint32_t flags) override;
  void Update(float dt) override;
  void Deactivated() override { GUI::cGUIScreen::Deactivated(); }

  const Jy::SharedPointer<cGUIJYMovie>& GetLandscapeMovie() const { return mLandscape; }
  const Jy::SharedPointer<cGUIJYMovie>& GetPortraitMovie() const { return mPortrait; }

 private:
  Jy::SharedPointer<cGUIJYMovie> mLandscape;
  Jy::SharedPointer<cGUIJYMovie> mPortrait;
};

// A menu screen with one movie, shown inside the screen layer's background
// movie when the layer offers one.
class cLOMGUIScreen : public GUI::cGUIScreen {
 public:
  using GUI::cGUIScreen::cGUIScreen;
  ~cLOMGUIScreen() override = default;

  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library, Jy::Fp::Scene* scene) override;
};
