/*
 * Holds the one installed message-box presenter in a file-level pointer; setting a new one returns
 * the previous one.
 */
#include "content/ContentBoxes.h"

#include <utility>

namespace {
cContentBoxPresenter* gPresenter = nullptr;
}

cContentBoxPresenter* SetContentBoxPresenter(cContentBoxPresenter* presenter) {
  return std::exchange(gPresenter, presenter);
}

cContentBoxPresenter* GetContentBoxPresenter() { return gPresenter; }
