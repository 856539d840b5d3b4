#include "rvn/balls/LauncherBase.h"

#include "shell/GameFlow.h"

LauncherBase* LauncherBase::sInstance = nullptr;

LauncherBase::LauncherBase() {
  if (sInstance == nullptr) sInstance = this;
}

LauncherBase::~LauncherBase() {
  if (sInstance == this) sInstance = nullptr;
}

bool LauncherBase::IsLaunchPending() {
  return sInstance != nullptr && !gameFlow.isChanging() && sInstance->launchReq >= 1;
}
