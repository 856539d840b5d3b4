#include "online/AchievementHandler.h"

#include "jy/base/Fatal.h"

std::int32_t cZaruvidAchievementHandler::Find(std::int32_t id) const {
  for (std::int32_t i = 0; i < mAchievements.count; ++i)
    if (mAchievements.items[i].id == id) return i;
  return -1;
}

const cZaruvidAchievementHandler::sAchiInfo& cZaruvidAchievementHandler::GetAt(std::int32_t index) const {
  if (index < 0 || index >= mAchievements.count) JY_FATAL("cZaruvidAchievementHandler: index out of range");
  return mAchievements.items[index];
}

cZaruvidAchievementHandler::sAchiInfo& cZaruvidAchievementHandler::FindOrAdd(std::int32_t id) {
  const std::int32_t index = Find(id);
  if (index >= 0) return mAchievements.items[index];
  sAchiInfo& added = mAchievements.add();
  added.id = id;
  added.unlocked = false;
  return added;
}

bool cZaruvidAchievementHandler::IsAchivementUnlocked(std::int32_t id) {
  if (!mEnabled) return false;
  return FindOrAdd(id).unlocked;
}

bool cZaruvidAchievementHandler::SetUnlocked(std::int32_t id) {
  sAchiInfo& info = FindOrAdd(id);
  if (info.unlocked) return false;
  info.unlocked = true;
  ++mVersion;
  OnUnlocked.Trigger(id);
  return true;
}

void cZaruvidAchievementHandler::Reset() {
  for (std::int32_t i = 0; i < mAchievements.count; ++i) mAchievements.items[i].unlocked = false;
  mCheckIndex = 0;
  ++mVersion;
}
