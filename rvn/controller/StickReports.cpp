/*
 * ControlMethod answers the "getFreeViewControlMethod" slot by raising one of its three signals,
 * chosen by the host's control method. DEBUG_Stick_Interface reads the active player's four
 * thumbstick axes on each mechanisms process and raises the float signal of every axis that
 * differs from the value it last saw.
 */
#include "rvn/controller/StickReports.h"

#include "jy/base/Fatal.h"
#include "jy/input/Gamepad.h"
#include "table/Controller.h"
#include "vornix/VXInterface.h"

void ControlMethod::DescribeType(VXTypeBuilder<ControlMethod>& type) {
  type.Name("ControlMethod").SaveVersions(3, 0xFFFFFFFF);
  type.Slot<&ControlMethod::OngetFreeViewControlMethod>("getFreeViewControlMethod");
  // Raise(sThumbstick + method) finds the signal by its offset from this one, so these three
  // Signal calls must stay adjacent and in this order.
  sThumbstick = type.Signal<VXVoid>("Thumbstic_FreeViewControlMethod");
  type.Signal<VXVoid>("Gyro_FreeViewControlMethod");
  type.Signal<VXVoid>("Other_FreeViewControlMethod");
}

void ControlMethod::OngetFreeViewControlMethod() {
  VXInterface* host = VXInterface::m_Instance;
  // Without a host the answer is 2, so "Other_FreeViewControlMethod" is raised.
  const std::int32_t method = host != nullptr ? host->GetControlMethod() : 2;
  if (method < 0 || method > 2) JY_FATAL("ControlMethod: the host answers no known control method");
  Raise(sThumbstick + method);
}

void DEBUG_Stick_Interface::DescribeType(VXTypeBuilder<DEBUG_Stick_Interface>& type) {
  type.Name("DEBUG_Stick_Interface");
  sLeftY = type.Signal<float>("leftThumbStickY");
  sLeftX = type.Signal<float>("leftThumbStickX");
  sRightY = type.Signal<float>("rightThumbStickY");
  sRightX = type.Signal<float>("rightThumbStickX");
}

void DEBUG_Stick_Interface::Reset() {
  // With all four at zero, the first Process after a reset reports only the axes that are off
  // centre.
  mRightX = mRightY = mLeftX = mLeftY = 0.0f;
  ResetProcess();
}

void DEBUG_Stick_Interface::Process(float) {
  const float* axes = controller.activeNode->axes;
  const float rightX = axes[Jy::GamepadAxis::rightX];
  const float rightY = axes[Jy::GamepadAxis::rightY];
  const float leftX = axes[Jy::GamepadAxis::leftX];
  const float leftY = axes[Jy::GamepadAxis::leftY];
  // The comparison is exact, so any change, however small, is reported, and an unchanged axis
  // raises nothing.
  if (rightX != mRightX) Raise(sRightX, rightX);
  if (rightY != mRightY) Raise(sRightY, rightY);
  if (leftX != mLeftX) Raise(sLeftX, leftX);
  if (leftY != mLeftY) Raise(sLeftY, leftY);
  // The values are stored after the raises, so a slot connected to these signals still sees the
  // previous values in the members.
  mRightX = rightX;
  mRightY = rightY;
  mLeftX = leftX;
  mLeftY = leftY;
}
