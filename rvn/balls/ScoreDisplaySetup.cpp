/*
 * Registers the display setup's five message properties, the setActive slot and two signals. When
 * setActive arrives, it hands itself to the ball manager.
 */
#include "rvn/balls/ScoreDisplaySetup.h"

#include "rvn/balls/BallManager.h"

void ScoreDisplaySetup::DescribeType(VXTypeBuilder<ScoreDisplaySetup>& type) {
  using S = ScoreDisplaySetup;
  type.Name("ScoreDisplaySetup");
  type.Property<&S::pointsMsg>("pointsMsg", VX_PROVIDER(VXObjectPVPMessage, nullptr));
  type.Property<&S::playersMsg>("playersMsg", VX_PROVIDER(VXObjectPVPMessage, nullptr));
  type.Property<&S::ScoreSpeedMessage>("ScoreSpeedMessage", VX_PROVIDER(VXObjectPVPMessage, nullptr));
  type.Property<&S::BestOneMinute>("BestOneMinute", VX_PROVIDER(VXObjectPVPMessage, nullptr));
  type.Property<&S::ballsLeftMsg>("ballsLeftMsg", VX_PROVIDER(VXObjectPVPMessage, nullptr));
  type.Slot<&S::OnsetActive>("setActive");
  sSetupActivating = type.Signal<VXVoid>("setupActivating");
  sSetupActivated = type.Signal<VXVoid>("setupActivated");
}

void ScoreDisplaySetup::OnsetActive() {
  // Looked up on each call as the type manager's BallManager singleton; with none registered,
  // setActive does nothing.
  auto* manager =
      static_cast<BallManager*>(GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("BallManager")));
  if (manager != nullptr) manager->SetScoreDisplaySetup(this);
}
