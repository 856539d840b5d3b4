#pragma once

#include <cstdint>

#include "rvn/dotmatrix/ScriptMessages.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class VXObjectPVPMessage : public VXObjectPVP<Message> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Message"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Message,True)"); }
};

// How the game's lines look on the display: the templates of the score,
// player, ball, score-speed and best-minute lines. The ball manager turns
// the active setup into running messages and keeps their texts current; a
// table switches setups with setActive.
class ScoreDisplaySetup : public VXTargetClass<ScoreDisplaySetup, VXTarget> {
 public:
  Message* pointsMsg = nullptr;
  Message* playersMsg = nullptr;
  Message* ScoreSpeedMessage = nullptr;
  Message* BestOneMinute = nullptr;
  Message* ballsLeftMsg = nullptr;

  static inline std::int32_t sSetupActivating = -1;
  static inline std::int32_t sSetupActivated = -1;

  static void DescribeType(VXTypeBuilder<ScoreDisplaySetup>& type);
  void Initialize() override {}

  // Becomes the ball manager's active setup; its lines are built at once
  // when the ball manager has its display interface.
  void OnsetActive();
};

class VXObjectPVPScoreDisplaySetup : public VXObjectPVP<ScoreDisplaySetup> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("ScoreDisplaySetup"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(ScoreDisplaySetup,True)"); }
};
