#pragma once

#include <cstdint>

#include "gui/components/GUIComponent.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/Ucs2.h"
#include "menu/LOMGUILayer.h"
#include "platformlib/core/Event.h"

class Table;
class cZaruvidMetaGame;
class cSimpleLabelComponent;

void EnsureMetaGameInfoLayerLinked();

// The texts of a hot-seat race: the penalty for a lost ball and the goal,
// which in a timed race counts the time left down as minutes and seconds.
// Kept apart from the labels so the rules hold whatever shows them.
class cMetaGameTexts {
 public:
  // What a call changed.
  struct sChange {
    bool penalty = false;
    bool goal = false;
  };

  // Starts again: the next Update writes both texts.
  void Reset() { mTextsSet = false; }
  // Without a meta game, or one that is no race, nothing is written; the
  // first call only marks the texts as set.
  sChange Update(const cZaruvidMetaGame* metaGame);
  bool AreTextsSet() const { return mTextsSet; }
  const Jy::Ucs2& GetPenalty() const { return mPenalty; }
  const Jy::Ucs2& GetGoal() const { return mGoal; }
  // The whole seconds last shown (the largest int before the first count).
  std::int32_t GetLastSeconds() const { return mLastSeconds; }

  // "INGAME_TIMELIMIT" with the time as "mm:ss" (at least two digits each).
  static Jy::Ucs2 TimeLeftText(std::int32_t seconds);

 private:
  Jy::Ucs2 mPenalty;
  Jy::Ucs2 mGoal;
  std::int32_t mLastSeconds = -1;
  bool mTextsSet = false;
};

// A small layer over the running table stating a hot-seat race's penalty and
// goal. It follows the in-game HUD through the parameter holder's HUD
// events, and shows its labels only on a large dot-matrix size class while
// the display is visible or a game runs.
class cMetaGameInfoLayer : public cLOMGUILayer {
  RTI_DECLARE_LAYER_CLASS(cMetaGameInfoLayer)

 public:
  static constexpr std::int32_t kPenaltyLabel = 0;
  static constexpr std::int32_t kGoalLabel = 1;

  // The configuration's factory builds it without a table.
  cMetaGameInfoLayer();
  cMetaGameInfoLayer(const Jy::PureString& name, std::int16_t priority, Table* host,
                     const cZaruvidMetaGame* metaGame);
  ~cMetaGameInfoLayer() override;

  void Destroy() override;
  void Initialize(Jy::LoadRepository& repository, cGraphicsLib* library) override;
  void Upload(Jy::UploadRepository&) override {}
  void PostInitialize() override;
  void Process(float dt) override;
  bool IsActive() const override { return mActive; }
  bool HandleInput() const override { return false; }
  void PrepareForOrientationChange() override {}
  bool IsReadyForOrientationChange() const override { return true; }
  void BeReadyForOrientationChangeNow() override {}
  void ChangeOrientation(std::int32_t) override {}
  void SetOwner(cLOMMenuObject*) override {}

  // The table whose display and game the visibility rule reads; the
  // game-flow object sets it once its table shows.
  void SetHost(Table* host) { mHost = host; }
  void Activate();
  void Deactivate();
  void UpdateMetaGameText();

  // The labels are meant to be seen: a size class of 2 or more, and the
  // display visible or a game running.
  static bool ShowsLabels(const Table* host);
  bool IsShown() const { return mShown; }
  bool IsLargeDisplay() const { return mLargeDisplay; }
  const cMetaGameTexts& GetTexts() const { return mTexts; }
  const Jy::SharedPointer<cGUIJYMovie>& GetMovie() const { return mMovie; }

 private:
  void ShowLabels(bool shown);

  Jy::SharedPointer<cGUIJYMovie> mMovie;
  GUI::cGUIComponentGroup mGroup;
  cSimpleLabelComponent* mLabels[2] = {};
  Table* mHost = nullptr;
  const cZaruvidMetaGame* mMetaGame = nullptr;
  cMetaGameTexts mTexts;
  bool mLargeDisplay = false;
  bool mShown = false;
  bool mActive = false;
  PlatformLib::EventHandler<void()> mOnHudShown;
  PlatformLib::EventHandler<void()> mOnHudHidden;
};
