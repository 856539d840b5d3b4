#include "gui/GUI.h"

#include "jy/base/Fatal.h"

namespace GUI {

cGUI gGUI;

cGUI::~cGUI() { Destroy(); }

void cGUI::Initialize(cGUIParamHolder* holder) {
  if (holder == nullptr) JY_FATAL("cGUI: initialised without parameters");
  if (holder != mParamHolder.get()) {
    Destroy();
    mParamHolder.reset(holder);
  }
  mOrientation = mParamHolder->GetOrientation();
}

void cGUI::Destroy() {
  if (mParamHolder == nullptr) return;
  mParamHolder->PreDestroy();
  mParamHolder.reset();
}

bool cGUI::UpdateOrientation() {
  if (mParamHolder == nullptr) return false;
  const std::int32_t reported = mParamHolder->GetOrientation();
  if (reported == mOrientation) return false;
  mOrientation = reported;
  return true;
}

}  // namespace GUI
