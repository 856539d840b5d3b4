#pragma once

#include "vornix/VXTarget.h"
#include "vornix/VXUcs2.h"

// The text a stock object shows for a string-table key: looked up through
// the host on every use, in the current language only when the engine's
// dot-matrix localisation flag is set and the host enables localisation,
// else in English. A key no table knows comes back as it is; so does every
// key while no host exists.
VXUcs2 VXLocalisedText(const VXTarget& object, const VXUcs2& key);

// Announces a text the object will show to the host (nothing without one).
void VXRegisterShownText(const VXTarget& object, const VXUcs2& key);
