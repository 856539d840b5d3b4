/*
 * Keeps one process-wide maker that builds the on-screen keyboard dialog, and copies the starting
 * text into each dialog made.
 */
#include "online/OSKDialogProcess.h"

#include <utility>

namespace {
cZaruvidOSKDialogProcess::Maker gMaker = nullptr;
}  // namespace

cZaruvidOSKDialogProcess::Maker cZaruvidOSKDialogProcess::SetMaker(Maker maker) {
  return std::exchange(gMaker, maker);
}

PlatformLib::PPtr<cZaruvidOSKDialogProcess> cZaruvidOSKDialogProcess::Create(const Jy::PureUcs2& initial) {
  // Without an installed maker no dialog is made and null comes back.
  return gMaker != nullptr ? gMaker(initial) : nullptr;
}

cZaruvidOSKDialogProcess::cZaruvidOSKDialogProcess(const Jy::PureString& name, const Jy::PureUcs2& initial)
    : Process(name, false) {
  // A null or empty text leaves the initial text empty.
  if (initial.data != nullptr && initial.length > 0)
    mInitial.assign(initial.data, initial.data + initial.length);
}
