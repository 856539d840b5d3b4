#pragma once

#include <locale.h>

namespace Jy {

// The C locale as a locale object, for the *_l conversions: text and numbers
// are read and written the same way whatever locale the process runs in.
locale_t cLocale();

}  // namespace Jy
