/*
 * Routes a switch's input to signals chosen by resource-owner states. GetControlRun maps each mode
 * to a test on one owner: the mode divided by two picks running, not running,
 * paused-and-activated, activated, or the negation of one of these. ProcessInput walks the (owner,
 * mode) entries up to the object's size, capped at 32. It fires the signal of each entry whose
 * test holds; the derived class supplies CallSignal and CallElse.
 */
#include "vornix/VXGameModeSwitch.h"


bool GameModeMultiSwitchModeList::GetControlRun(std::int32_t value, VXResourceOwnerBase* owner) {
  // All three are asked on every call, whatever the mode.
  const bool running = owner->IsRunning();
  const bool pausedAndActivated = owner->IsPausedAndActivated();
  const bool activated = owner->IsActivated();
  // A negative mode or one at or past kCount never fires.
  if (value < 0 || value >= static_cast<std::int32_t>(kCount)) return false;
  // Modes come in pairs that share a test, so mode 2 and mode 3 both fire while the owner is not
  // running; the odd one of each pair also stops the walk in ProcessInput. Values 0 to 11 reach a
  // case.
  switch (value / 2) {
    case 0:
      return running;
    case 1:
      return !running;
    case 2:
      return pausedAndActivated;
    case 3:
      return !pausedAndActivated;
    case 4:
      return activated;
    case 5:
      return !activated;
    default:
      return false;
  }
}

void GameModeMultiSwitchBase::DescribeType(VXTypeBuilder<GameModeMultiSwitchBase>& type) {
  // Sizes above 32 find no type, so no object walks past the arrays.
  type.Name("GameModeMultiSwitchBase").Sizes(kMaxEntries);
  type.PropertyFamily<&GameModeMultiSwitchBase::resourceOwner>(
      "resourceOwner_", 1, VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr), 0);
  type.PropertyFamily<&GameModeMultiSwitchBase::mode>("mode_", 1,
                                                      VX_PROVIDER(VXGameModeMultiSwitchModePVP, 0), 0);
}

void GameModeMultiSwitchBase::ProcessInput(const void* value) {
  const std::int32_t size = GetSize() < kMaxEntries ? GetSize() : kMaxEntries;
  bool fired = false;
  for (std::int32_t i = 0; i < size; ++i) {
    VXResourceOwnerBase* owner = resourceOwner[i];
    // A null owner never fires, so unset entries are skipped.
    if (owner == nullptr || !GameModeMultiSwitchModeList::GetControlRun(mode[i], owner)) continue;
    CallSignal(static_cast<unsigned>(i), value);
    // Returning here also skips CallElse, because this entry has already fired.
    if ((mode[i] & 1) != 0) return;  // a "_stop" mode ends the walk
    fired = true;
  }
  // Else runs only when no entry fired, including when the size is zero.
  if (!fired) CallElse(value);
}
