/*
 * Tracks which achievements the current platform player has unlocked, and loads the trophy groups
 * of the trophy screens from a config list. Init turns the serializer's root objects into owned
 * groups; each group fills its trophies in SerializeCustom, and all pictures are uploaded once the
 * whole list is read. SetUnlocked always tells the platform, but raises OnUnlocked and the
 * installed hook only on a first unlock. OnStart subscribes to player events, which set the player
 * and a start delay. After that delay, OnWork checks the list with the platform one entry and one
 * process at a time, and mVersion is bumped by unlocks, resets and finished checks.
 */
#include "online/AchievementHandler.h"

#include <utility>

#include "gui/ConfigSerializer.h"
#include "gui/GUIConfigLoader.h"
#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/render/BitmapRepository.h"
#include "online/OnlinePlayer.h"
#include "shell/AppLog.h"

namespace {

// One hook shared by every handler, replaced through SetUnlockEventHook and called after
// OnUnlocked when an achievement is first unlocked.
cZaruvidAchievementHandler::UnlockEventHook gUnlockEventHook = nullptr;

// Looks the key up in the entry and resolves it through the serializer's GetValue; null when the
// entry has no such key.
const Jy::ConfigValue* Field(cConfigSerializer& serializer, const Jy::Config& entry, const char* key) {
  const Jy::ConfigValue* value = entry.findConfigValue(Jy::PureString(key));
  return value != nullptr ? &serializer.GetValue(*value) : nullptr;
}

// A missing value and a value that is not text both read as the empty string, so a field of the
// wrong type gives an empty text instead of failing.
Jy::PureString TextOf(const Jy::ConfigValue* value) {
  return value != nullptr && value->isText() ? value->text() : Jy::PureString("");
}

}  // namespace

// Trophy groups ---------------------------------------------------------------

RTI_DEFINE_CLASS_KIND(cZaruvidSocialTrophyGroup, tForwardingClassRTI<cZaruvidSocialTrophyGroup>)
void cZaruvidSocialTrophyGroup::InitClass(cClassRTIBase* rti, cZaruvidSocialTrophyGroup*) {
  // "ID" is written straight into mID, while "TextureName" goes through SetTextureName, so loading
  // the name also creates the texture.
  RTI_ADD_PROPERTY(rti, cZaruvidSocialTrophyGroup, "ID", mID);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cZaruvidSocialTrophyGroup, "TextureName", SetTextureName, GetTextureName);
}

cZaruvidSocialTrophyGroup::~cZaruvidSocialTrophyGroup() {
  if (mTexture) mTexture->Destroy();
}

// Each new name destroys the previous texture and creates a fresh one. When Create fails, the
// failure is logged and the bitmap repository notes the name as missing, but the new texture
// object is still kept.
void cZaruvidSocialTrophyGroup::SetTextureName(const Jy::PureString& name) {
  mTextureName = Jy::String(name);
  if (mTexture) mTexture->Destroy();
  mTexture = std::make_unique<cGUIJYTexture>();
  if (!mTexture->Create(name, true)) {
    JY_LOG(log_app, Jy::logWarning, "trophy group %n: no picture %n", static_cast<long long>(mID), name);
    Jy::bitmapRepository.noteMissing(name);
  }
}

// Create and Upload are separate steps; Init calls Upload for every group only after the whole
// list has been read.
void cZaruvidSocialTrophyGroup::UploadTexture() {
  if (mTexture) mTexture->Upload();
}

const cZaruvidSocialTrophyGroup::sTrophyEntry& cZaruvidSocialTrophyGroup::GetTrophy(
    std::int32_t index) const {
  // An index outside 0..count-1 stops the program instead of returning an entry.
  if (index < 0 || index >= mTrophies.count) JY_FATAL("cZaruvidSocialTrophyGroup: trophy index out of range");
  return mTrophies[index];
}

void cZaruvidSocialTrophyGroup::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer) {
  // Only the "Trophies" node is handled, and only when a serializer is given; any other node name
  // is ignored here.
  if (serializer == nullptr || node.name != "Trophies") return;
  const Jy::ConfigValue& list = serializer->GetValue(node.value);
  for (std::int32_t i = 0; i < list.nElements(); ++i) {
    const Jy::ConfigValue& element = serializer->GetValue(list[i]);
    // Elements that are not structures are skipped without a warning.
    if (!element.isStruct() || element.structure == nullptr) continue;
    const Jy::Config& entry = *element.structure;
    const Jy::PureString id = TextOf(Field(*serializer, entry, "SystemID"));
    // The SystemID must parse as a 32-bit number. Example: "7" gives systemId 7, while a missing
    // or non-numeric id is logged and skipped, so no entry is added for it.
    if (!id.isS32()) {
      JY_LOG(log_app, Jy::logWarning, "trophy group %n: a trophy without a number is skipped",
             static_cast<long long>(mID));
      continue;
    }
    sTrophyEntry& trophy = mTrophies.add();
    trophy.systemId = id.asS32();
    trophy.name.Set(TextOf(Field(*serializer, entry, "Name")));
    trophy.description.Set(TextOf(Field(*serializer, entry, "Desc")));
    const Jy::ConfigValue* unlocked = Field(*serializer, entry, "UnlockedDesc");
    // An absent "UnlockedDesc" falls back to the description, but one that is present and is not
    // text gives an empty text. Example: Desc "Win a match" with no UnlockedDesc gives "Win a
    // match" for both.
    trophy.unlockedDescription.Set(unlocked != nullptr ? TextOf(unlocked) : trophy.description.View());
    trophy.texture.Set(TextOf(Field(*serializer, entry, "Texture")));
  }
}

// The handler -----------------------------------------------------------------

cZaruvidAchievementHandler::UnlockEventHook cZaruvidAchievementHandler::SetUnlockEventHook(
    UnlockEventHook hook) {
  // Returns the hook it replaces so the caller can put it back later.
  return std::exchange(gUnlockEventHook, hook);
}

cZaruvidAchievementHandler::cZaruvidAchievementHandler() : Service(kProcessName, true) {}

cZaruvidAchievementHandler::~cZaruvidAchievementHandler() {
  // A check that is still running is cancelled first. The singleton pointer is cleared only when
  // it points at this handler.
  if (!mCheck.IsNull() && mCheck->GetState() != PlatformLib::eProcessState::Finished) mCheck->Cancel();
  DestroyGroups();
  if (sInstance == this) sInstance = nullptr;
}

// The groups are raw pointers owned by the handler; each one is deleted before the list is emptied
// so Init can load it again.
void cZaruvidAchievementHandler::DestroyGroups() {
  for (std::int32_t i = 0; i < mGroups.count; ++i) delete mGroups[i];
  mGroups.resize(0);
}

void cZaruvidAchievementHandler::Init() {
  // The class RTI has to be ready before the serializer can recognise group objects in the list.
  if (!cZaruvidSocialTrophyGroup::s_ClassRTI.IsInitialized())
    cZaruvidSocialTrophyGroup::s_ClassRTI.InitClass();
  // Existing groups go first, so a second Init replaces the list instead of adding to it.
  DestroyGroups();
  cGUIDefaultConfigLoader defaultLoader;
  // The global loader is used when one exists; otherwise a local default loader is used, and it
  // lives only for this call.
  cGUIConfigLoader& loader = gGUIConfigLoader != nullptr ? *gGUIConfigLoader : defaultLoader;
  Jy::Config* config = nullptr;
  if (loader.TryLoadConfig(Jy::PureString(kTrophyListPath), config, nullptr) == cGUIConfigLoader::kLoaded &&
      config != nullptr) {
    cConfigSerializer serializer;
    serializer.Create(*config, Jy::PureString(kTrophyListPath));
    for (cObjectPtr root : serializer.GetRootObjects()) {
      if (root.mObject == nullptr) continue;
      // A root object of any other class is deleted here; objects that are groups are adopted into
      // mGroups, which from then on owns them.
      if (!root.mClass->IsInstanceOf(&cZaruvidSocialTrophyGroup::s_ClassRTI)) {
        JY_LOG(log_app, Jy::logWarning, "trophy list: %n is no trophy group", root.mClass->GetName());
        root.Delete();
        continue;
      }
      mGroups.add(static_cast<cZaruvidSocialTrophyGroup*>(root.mObject));
    }
    // The config goes back to the loader only after the serializer has finished with it.
    loader.ReleaseConfig(*config);
  }
  // Runs even when the list failed to load, in which case there are no groups to upload.
  for (std::int32_t i = 0; i < mGroups.count; ++i) mGroups[i]->UploadTexture();
  mCheckDelay = 0.0f;
}

// A linear search, so with duplicate ids the first group wins.
std::int32_t cZaruvidAchievementHandler::FindSocialTrophyGrp(std::int32_t groupId) const {
  for (std::int32_t i = 0; i < mGroups.count; ++i)
    if (mGroups[i]->GetID() == groupId) return i;
  return -1;
}

cZaruvidSocialTrophyGroup* cZaruvidAchievementHandler::GetSocialTrophyGrp(std::int32_t index) const {
  return index >= 0 && index < mGroups.count ? mGroups[index] : nullptr;
}

std::int32_t cZaruvidAchievementHandler::Find(std::int32_t id) const {
  for (std::int32_t i = 0; i < mAchievements.count; ++i)
    if (mAchievements.items[i].id == id) return i;
  return -1;
}

const cZaruvidAchievementHandler::sAchiInfo& cZaruvidAchievementHandler::GetAt(std::int32_t index) const {
  if (index < 0 || index >= mAchievements.count) JY_FATAL("cZaruvidAchievementHandler: index out of range");
  return mAchievements.items[index];
}

// Unknown ids become locked entries here; this is how the list grows, and every entry added is
// later checked by OnWork.
cZaruvidAchievementHandler::sAchiInfo& cZaruvidAchievementHandler::FindOrAdd(std::int32_t id) {
  const std::int32_t index = Find(id);
  if (index >= 0) return mAchievements.items[index];
  sAchiInfo& added = mAchievements.add();
  added.id = id;
  added.unlocked = false;
  return added;
}

bool cZaruvidAchievementHandler::IsAchivementUnlocked(std::int32_t id) {
  // While disabled the answer is false and no entry is added.
  if (!mEnabled) return false;
  return FindOrAdd(id).unlocked;
}

bool cZaruvidAchievementHandler::SetUnlocked(std::int32_t id) {
  // The version is bumped even when the id turns out to be unlocked already.
  ++mVersion;
  // The platform hears of every unlock: its own record may have missed one.
  cZaruvidUnlockAchievement::Create(id);
  sAchiInfo& info = FindOrAdd(id);
  if (info.unlocked) return false;
  info.unlocked = true;
  // OnUnlocked is raised before the hook is called.
  OnUnlocked.Trigger(id);
  if (gUnlockEventHook != nullptr) gUnlockEventHook(id);
  return true;
}

void cZaruvidAchievementHandler::Reset() {
  // The running check is cancelled and dropped, so its result cannot land on the next player's
  // list.
  if (!mCheck.IsNull()) {
    if (mCheck->GetState() != PlatformLib::eProcessState::Finished) mCheck->Cancel();
    mCheck = nullptr;
  }
  // Entries are kept but locked, and the index goes back to 0 so OnWork checks every entry again.
  for (std::int32_t i = 0; i < mAchievements.count; ++i) mAchievements.items[i].unlocked = false;
  mCheckIndex = 0;
  ++mVersion;
}

void cZaruvidAchievementHandler::OnUserEvent(int kind) {
  if (kind == cOnlinePlayer::kUserSignedIn || kind == cOnlinePlayer::kUserChanged) {
    const cOnlinePlayer* player = cOnlinePlayer::Get();
    const PlatformLib::OnlineID current =
        player != nullptr ? player->GetCurrentUser() : PlatformLib::OnlineID();
    // The same player again changes nothing. A sign-out clears mPlayerId but not mLoadedPlayerId,
    // so the same player signing back in restarts only the delay and keeps the flags, while a
    // different player also triggers Reset.
    if (current.id == mPlayerId.id) return;
    mPlayerId = current;
    mCheckDelay = kCheckDelay;
    if (current.id != mLoadedPlayerId.id) {
      mLoadedPlayerId = current;
      Reset();
    }
  } else if (kind == cOnlinePlayer::kUserSignedOut) {
    mPlayerId = PlatformLib::OnlineID();
  }
}

bool cZaruvidAchievementHandler::OnStart(double) {
  cOnlinePlayer* player = cOnlinePlayer::Get();
  // Subscribes only once, on the first start that finds a player object.
  if (player != nullptr && mUserHandler == nullptr) {
    mUserHandler = std::make_unique<PlatformLib::EventHandler<void(int)>>(
        player->OnUserEvent,
        Jy::Delegate<void(int)>::create<cZaruvidAchievementHandler, &cZaruvidAchievementHandler::OnUserEvent>(
            *this));
  }
  const PlatformLib::OnlineID current =
      player != nullptr ? player->GetCurrentUser() : PlatformLib::OnlineID();
  // Handles a user who is already signed in, including the first start, where mPlayerId is still
  // the default, as if a sign-in had happened.
  if (current.id != mPlayerId.id) OnUserEvent(cOnlinePlayer::kUserSignedIn);
  return true;
}

// Never returns true, so the service keeps running. Each frame does at most one step: count down
// the delay, collect a finished check, skip an unlocked entry, or start a check. Example: with
// three entries of which the second is unlocked, a check is started for entry 0 and collected,
// entry 1 is skipped, and then a check is started for entry 2.
bool cZaruvidAchievementHandler::OnWork(double dt) {
  if (!mPlayerId.IsValid()) return false;
  if (mCheckDelay > 0.0f) {
    mCheckDelay -= static_cast<float>(dt);
    return false;
  }
  if (!mCheck.IsNull()) {
    if (mCheck->GetState() != PlatformLib::eProcessState::Finished) return false;
    // The result is OR-ed in, so the platform can add an unlock but never clear one. On an error
    // the flag stays as it is and the index still moves on.
    if (!mCheck->HasError() && mCheckIndex < mAchievements.count)
      mAchievements.items[mCheckIndex].unlocked |= mCheck->IsUnlocked();
    mCheck = nullptr;
    ++mCheckIndex;
    ++mVersion;
    return false;
  }
  if (mCheckIndex >= mAchievements.count) return false;
  if (mAchievements.items[mCheckIndex].unlocked) {
    ++mCheckIndex;
    return false;
  }
  mCheck = cZaruvidCheckAchiProcess::Create(mAchievements.items[mCheckIndex].id);
  return false;
}
