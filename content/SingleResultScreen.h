#pragma once

#include "content/FinishSingleGame.h"
#include "content/TableInfo.h"
#include "platformlib/core/PPtr.h"

// What the result screen's handler offers the game object: the finished
// game's process (whose score counter it shows once the process finished)
// and the table that was played. The handler implements it beside its screen
// handler class; the game object finds it by a cast.
class cSingleResultScreenInterface {
 public:
  virtual ~cSingleResultScreenInterface() = default;
  virtual void OnSingleGameEnd(PlatformLib::PPtr<cZaruvidFinishSingleGameProcess> process,
                               const TableInfo& table) = 0;
};
