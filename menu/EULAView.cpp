/*
 * Keeps one installed opener in a file-local pointer; Open calls it, or returns an empty process
 * pointer when none is installed.
 */
#include "menu/EULAView.h"

#include <utility>

namespace {
EULAView::Opener gOpener = nullptr;
}  // namespace

EULAView::Opener EULAView::SetOpener(Opener opener) { return std::exchange(gOpener, opener); }

PlatformLib::PPtr<PlatformLib::Process> EULAView::Open() {
  return gOpener != nullptr ? gOpener() : PlatformLib::PPtr<PlatformLib::Process>();
}
