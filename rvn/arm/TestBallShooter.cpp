/*
 * Describes the TestBallShooter script type to the framework and registers it together with Arm.
 * The description gives each property its script name and default value. It routes all four slots
 * to one empty handler and stores the ids of the two signals it declares. The defaults given here
 * match the field initialisers in the header, so a freshly made object and one loaded without a
 * given property hold the same value.
 */
#include "rvn/arm/TestBallShooter.h"

void TestBallShooter::DescribeType(VXTypeBuilder<TestBallShooter>& type) {
  using T = TestBallShooter;
  type.Name("TestBallShooter");
  type.Property<&T::ENABLED>("ENABLED", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&T::Pos_X>("Pos_X", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::Pos_Y>("Pos_Y", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::Pos_Z>("Pos_Z", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::Pos_X_RND>("Pos_X_RND", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::Pos_Y_RND>("Pos_Y_RND", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Property<&T::Pos_Z_RND>("Pos_Z_RND", VX_PROVIDER(VXFloatPVP, 0.0f));
  // Selects an object of type Arm; RegisterArmTypes registers Arm before this type.
  type.Property<&T::arm>("arm", VX_PROVIDER(VXObjectPVPVXArm, nullptr));
  type.Property<&T::ball_idx>("ball_idx", VX_PROVIDER(VXInt64PVP, 0));
  type.Property<&T::mindelay>("mindelay", VX_PROVIDER(VXInt64PVP, 30));
  type.Property<&T::min_frame>("min_frame", VX_PROVIDER(VXInt64PVP, 9));
  type.Property<&T::max_frame>("max_frame", VX_PROVIDER(VXInt64PVP, 41));
  // The four key-sequence properties default to the texts "1" to "4".
  type.Property<&T::dec_xbox36_key_sequence_ABXYUDLR>("dec_xbox36_key_sequence_ABXYUDLR",
                                                      VX_PROVIDER(VXStringPVP, "1"));
  type.Property<&T::inc_xbox36_key_sequence_ABXYUDLR>("inc_xbox36_key_sequence_ABXYUDLR",
                                                      VX_PROVIDER(VXStringPVP, "2"));
  type.Property<&T::test_xbox36_key_sequence_ABXYUDLR>("test_xbox36_key_sequence_ABXYUDLR",
                                                       VX_PROVIDER(VXStringPVP, "3"));
  type.Property<&T::fullTest_xbox36_key_sequence_ABXYUDLR>("fullTest_xbox36_key_sequence_ABXYUDLR",
                                                           VX_PROVIDER(VXStringPVP, "4"));
  type.Property<&T::overideOtherDebugKeys>("overideOtherDebugKeys", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&T::disableRND>("disableRND", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&T::speedLimit>("speedLimit", VX_PROVIDER(VXFloatPVP, 0.5f));
  type.Property<&T::testRepeat>("testRepeat", VX_PROVIDER(VXInt64PVP, 3));
  type.Property<&T::font>("font", VX_PROVIDER(VXObjectPVPFont, nullptr));
  type.Property<&T::disablePhysics>("disablePhysics", VX_PROVIDER(VXBoolPVP, true));
  // All four slots bind the same empty method, so scripts can connect to them and fire them
  // without any effect.
  type.Slot<&T::OnNothing>("fullTest");
  type.Slot<&T::OnNothing>("test");
  type.Slot<&T::OnNothing>("inc");
  type.Slot<&T::OnNothing>("dec");
  // The returned signal ids are kept in the class statics, which stay -1 until this description
  // has run.
  sTestComplette = type.Signal<VXVoid>("testComplette");
  sLaunch = type.Signal<std::int64_t>("Launch");
}

// Arm is listed first, so it is registered before TestBallShooter.
void RegisterArmTypes() { VXRegisterTypes<VXArm, TestBallShooter>(); }
