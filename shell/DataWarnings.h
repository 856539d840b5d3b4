#pragma once

#include "jy/core/String.h"

// Warnings about outside data go to log_data, which the program shows on
// standard error; each distinct text is said once a run, so that a file read
// again or a download retried every hour does not repeat its line. There are
// two kinds, kept apart so that one cannot crowd out the other:
// - a fault of one file (a value not of its kind, a line left out): a file
//   says at most kFileFaultsSaid of its own; the rest are counted and said as
//   one line "... and N more in FILE" when the run closes;
// - a refusal (an address setting ignored, a download or redirect refused, a
//   certificate not trusted): always said, whatever files said before.
// Any thread may call them.

// How many distinct faults one file says before the rest are only counted.
inline constexpr int kFileFaultsSaid = 20;

// Warns with the text (which names the file itself) unless said before.
void warnFileFault(const Jy::PureString& file, const Jy::PureString& text);

template <class... V>
requires(sizeof...(V) > 0) void warnFileFault(const Jy::PureString& file, const Jy::PureString& pattern,
                                              const V&... values) {
  Jy::String text;
  text.format(pattern, values...);
  warnFileFault(file, Jy::PureString(text));
}

// Warns with the text unless the same refusal has been said before.
void warnRefusal(const Jy::PureString& text);

template <class... V>
requires(sizeof...(V) > 0) void warnRefusal(const Jy::PureString& pattern, const V&... values) {
  Jy::String text;
  text.format(pattern, values...);
  warnRefusal(Jy::PureString(text));
}

// Says "... and N more in FILE" for each file whose faults went past its
// bound, once; the program calls it as the run closes.
void sayDataWarningsLeft();

// Forgets which texts have been said and counted (tests start from a fresh
// run).
void forgetDataWarnings();
