/*
 * Drives the table guide. Each VXTable call updates the page the table tracks and then, when the
 * script has a HowToPlayInterface, fires its matching signal.
 */
#include "rvn/runtime/HowToPlay.h"

#include "dmd/DotMatrixDevice.h"
#include "rvn/runtime/ScriptAccess.h"
#include "rvn/runtime/VXTable.h"

void HowToPlayInterface::DescribeType(VXTypeBuilder<HowToPlayInterface>& type) {
  type.Name("HowToPlayInterface");
  sStart = type.Signal<VXVoid>("start");
  sPage = type.Signal<std::int64_t>("page");
  sFinish = type.Signal<VXVoid>("finish");
}

HowToPlayInterface* VXTable::GetHowToPlay() {
  return static_cast<HowToPlayInterface*>(Singleton("HowToPlayInterface"));
}

void VXTable::HowToPlayStart() {
  Reset();
  // A table tilted when the guide opened plays again.
  if (mNudgeHandler != nullptr) mNudgeHandler->EnableTiltables();
  // After the reset, the script's BallManager gets its "Run" property set true.
  RvnScript::SetProperty(Singleton("BallManager"), "Run", true);
  // Clearing the page lets the first page after a start be shown whatever its number.
  mHowToPlayPage = kNoHowToPlayPage;
  if (HowToPlayInterface* guide = GetHowToPlay()) guide->Raise(HowToPlayInterface::sStart);
}

void VXTable::HowToPlayPage(std::int64_t page) {
  // The page already shown is not shown again.
  if (page == mHowToPlayPage) return;
  mHowToPlayPage = page;
  if (HowToPlayInterface* guide = GetHowToPlay()) guide->Raise(HowToPlayInterface::sPage, page);
}

void VXTable::HowToPlayFinish() {
  // No demonstration frame stays on the display.
  if (mDevice != nullptr) mDevice->clearPresentBuffer(0);
  // Cleared again so the next guide's first page is not skipped.
  mHowToPlayPage = kNoHowToPlayPage;
  if (HowToPlayInterface* guide = GetHowToPlay()) guide->Raise(HowToPlayInterface::sFinish);
}
