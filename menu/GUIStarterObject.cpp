#include "menu/GUIStarterObject.h"

#include "app/shell/DisplayManager.h"

void cGUIStarterObject::addTo(Jy::LoadRepository&) {}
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
