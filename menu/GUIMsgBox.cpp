#include "menu/GUIMsgBox.h"

#include "jy/base/Fatal.h"

cGUIMsgBoxHandler gGUIMsgBoxHandler;

bool cGUIDefaultMsgBoxInstance::AddButton(const sButton& button) {
  if (mButtons.count >= maxButtons) return false;
  mButtons.add(button);
  return true;
}

void cGUIDefaultMsgBoxInstance::RemoveButtons() { mButtons.resize(0); }

const cGUIDefaultMsgBoxInstance::sButton& cGUIDefaultMsgBoxInstance::GetButton(std::int32_t index) const {
  if (index < 0 || index >= mButtons.count) JY_FATAL("cGUIDefaultMsgBoxInstance: button index out of range");
  return mButtons[index];
}

std::int32_t cGUIMsgBoxHandler::IndexOf(const cGUIDefaultMsgBoxInstance* box) const {
  for (std::int32_t i = 0; i < mOpen.count; ++i) {
    if (mOpen[i].box.Get() == box) return i;
  }
  return -1;
}

bool cGUIMsgBoxHandler::OpenMsgBox(cGUIDefaultMsgBoxInstance* box, std::int32_t channel) {
  if (box == nullptr || IndexOf(box) >= 0) return false;
  box->mOpen = true;
  box->mResult = cGUIDefaultMsgBoxInstance::noResult;
  sOpenBox entry;
  entry.box = box;
  entry.channel = channel;
  mOpen.add(entry);
  return true;
}

bool cGUIMsgBoxHandler::EndMsgBox(cGUIDefaultMsgBoxInstance* box, std::uint8_t result) {
  const std::int32_t index = IndexOf(box);
  if (index < 0) return false;
  // Keep the box alive while its entry goes.
  PlatformLib::PPtr<cGUIDefaultMsgBoxInstance> keep = mOpen[index].box;
  mOpen.removeAt(index);
  box->mOpen = false;
  box->mResult = result;
  return true;
}

bool cGUIMsgBoxHandler::CloseMsgBox(cGUIDefaultMsgBoxInstance* box) {
  return EndMsgBox(box, cGUIDefaultMsgBoxInstance::resultClosed);
}

cGUIDefaultMsgBoxInstance* cGUIMsgBoxHandler::GetOpenBox(std::int32_t index) const {
  if (index < 0 || index >= mOpen.count) return nullptr;
  return mOpen[index].box.Get();
}

std::int32_t cGUIMsgBoxHandler::GetOpenChannel(std::int32_t index) const {
  if (index < 0 || index >= mOpen.count) return -1;
  return mOpen[index].channel;
}

void cGUIMsgBoxHandler::CloseAll() {
  while (mOpen.count > 0) CloseMsgBox(mOpen[mOpen.count - 1].box.Get());
}
