#pragma once

#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The end-user agreement's page over the game, for the menus' agreement
// action and the agreement popups: the process ends once the player has
// closed the page. The application installs the opener of its own page;
// without one nothing opens.
namespace EULAView {

using Opener = PlatformLib::PPtr<PlatformLib::Process> (*)();
// Returns the previous opener.
Opener SetOpener(Opener opener);
// The page's process, started; none without an opener.
PlatformLib::PPtr<PlatformLib::Process> Open();

}  // namespace EULAView
