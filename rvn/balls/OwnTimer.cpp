/*
 * Formats the pattern with the owner's name, then asks the owner's engine to add a Timer object
 * under that name and returns it as a Timer.
 */
#include "rvn/balls/OwnTimer.h"

#include "vornix/VXEngine.h"
#include "vornix/stock/Timer.h"

Timer* MakeOwnTimer(VXTarget& owner, const char* pattern) {
  Jy::String name;
  name.format(pattern, Jy::PureString(owner.GetName().data, owner.GetName().length));
  VXEngine& engine = *owner.GetEngine();
  return static_cast<Timer*>(
      engine.AddObject(Jy::PureString("Timer"), VXStr(),
                       engine.Allocate(name.data, static_cast<std::uint32_t>(name.length)), true));
}
