#pragma once

#include <cstdint>

class VXBall;
class VXTable;

// A recorder of the ball's path through a game, told of the moments that
// matter. The running table owns one; DummyBallTracker records nothing.
class BallTrackerInterface {
 public:
  virtual ~BallTrackerInterface() = default;
  virtual void Initialize(VXTable* table) = 0;
  virtual void Process() = 0;
  virtual void OnPorszivoActivated(std::int32_t vacuum, std::int32_t ball) = 0;
  virtual void OnActiveBallChanged(VXBall* ball) = 0;
  virtual void OnBallTeleported(VXBall* ball) = 0;
  virtual void OnMultiballStarted() = 0;
  virtual void OnMultiballFinished(std::int32_t balls) = 0;
  virtual void OnBallout(VXBall* ball) = 0;
  virtual void OnGameEnd() = 0;
};

class DummyBallTracker : public BallTrackerInterface {
 public:
  void Initialize(VXTable*) override {}
  void Process() override {}
  void OnPorszivoActivated(std::int32_t, std::int32_t) override {}
  void OnActiveBallChanged(VXBall*) override {}
  void OnBallTeleported(VXBall*) override {}
  void OnMultiballStarted() override {}
  void OnMultiballFinished(std::int32_t) override {}
  void OnBallout(VXBall*) override {}
  void OnGameEnd() override {}
};
