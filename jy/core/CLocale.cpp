/*
 * Builds the C locale once, on first call, returns that same object thereafter, and treats failure
 * as fatal.
 */
#include "jy/core/CLocale.h"

#include "jy/base/Fatal.h"

namespace Jy {

locale_t cLocale() {
  static const locale_t locale = [] {
    const locale_t made = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (made == static_cast<locale_t>(nullptr)) JY_FATAL("the C locale is unavailable");
    return made;
  }();
  return locale;
}

}  // namespace Jy
