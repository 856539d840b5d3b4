#include "menu/GUIStarterObject.h"

#include "shell/DisplayManager.h"

std::int32_t cGUIStarterObject::addTo(Jy::LoadRepository&) { return 0; }
void cGUIStarterObject::initialize(Jy::UploadRepository&) {}

void cGUIStarterObject::postInitialize() {
  mPostInitialized = true;
  sCurrent = this;
}

void cGUIStarterObject::destroy() {
  if (sCurrent == this) sCurrent = nullptr;
}

void cGUIStarterObject::process(float dt) {
  ++mFrames;
  mRunTime += dt;
}

void cGUIStarterObject::render() {
  displayManager.setMainFrameBuffer();
  if (displayManager.mGraphics != nullptr) displayManager.mGraphics->clear(kClearColour);
}
