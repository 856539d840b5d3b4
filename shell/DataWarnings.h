#pragma once

#include "jy/core/String.h"

// Refusals of outside data and of addresses (a setting ignored, a download
// cut off, a certificate not trusted) are warnings on log_data, which the
// program shows on standard error; each distinct one is said once a run, so
// that a download retried every hour does not repeat its line every hour.
// Any thread may call it.

// Warns with the text unless the same text has been warned of before.
void warnDataOnce(const Jy::PureString& text);

template <class... V>
requires(sizeof...(V) > 0) void warnDataOnce(const Jy::PureString& pattern, const V&... values) {
  Jy::String text;
  text.format(pattern, values...);
  warnDataOnce(Jy::PureString(text));
}

// Forgets which texts have been said (tests start from a fresh run).
void forgetDataWarnings();
