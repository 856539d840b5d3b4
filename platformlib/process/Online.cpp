/*
 * Tracks the device's network type by reading the installed source at most about once a second of
 * work, or at once on the first GetNetworkType. It raises NetworkTypeEvent only when a read
 * differs from the stored type.
 */
#include "platformlib/process/Online.h"

namespace PlatformLib {

namespace {
NetworkTypeSource* gNetworkTypeSource = nullptr;
}  // namespace

Online::Online() : Service("Online", true) {}

Online::~Online() {
  if (sInstance == this) sInstance = nullptr;
}

void Online::SetNetworkTypeSource(NetworkTypeSource* source) { gNetworkTypeSource = source; }

NetworkTypeSource* Online::GetNetworkTypeSource() { return gNetworkTypeSource; }

NetworkType Online::GetNetworkType() {
  if (mNetworkType == NetworkType::NotRead) UpdateNetworkType();
  return mNetworkType;
}

void Online::UpdateNetworkType() {
  const NetworkType current =
      gNetworkTypeSource != nullptr ? gNetworkTypeSource->GetNetworkType() : NetworkType::None;
  const NetworkType previous = mNetworkType;
  mNetworkType = current;
  // Each read, including one forced by GetNetworkType, restarts the poll interval.
  mSecondsSincePoll = 0.0;
  if (current != previous) NetworkTypeEvent.Trigger(previous, current);
}

bool Online::OnStart(double dt) {
  (void)dt;
  mSecondsSincePoll = 0.0;
  return true;
}

bool Online::OnWork(double dt) {
  mSecondsSincePoll += dt;
  // OnStart zeroes the counter, so the first poll comes only after more than a second of work: dt
  // 0.4 three times gives 1.2, which polls and resets the counter to 0.
  if (mSecondsSincePoll > 1.0) UpdateNetworkType();
  return false;
}

}  // namespace PlatformLib
