/*
 * Registers the menu's sound waves with the sound manager into fixed slots, and plays menu effects
 * through a ring of four voices that rotates from mCurrentVoice. The constructor leaves every slot
 * at -1, so lookups give real ids only after Initialize. Menu music has its own slot and voice.
 * StartMenuMusic sets a wish that CheckMenuMusic acts on. StopMenuMusic frees the music wave and
 * leaves its slot at -1 until LoadMenuMusicIfNotLoaded registers it again.
 */
#include "menu/GUISFX.h"

#include "jy/base/Fatal.h"
#include "shell/Applet.h"

cGUISFX gGUISFX;

namespace {

struct SlotWave {
  std::int32_t slot;
  const char* wave;
  // The slot whose id a missing wave takes; -1 for none.
  std::int32_t fallback;
};

// In registration order: every slot after the slot it falls back to.
constexpr SlotWave kWaves[] = {
    {cGUISFX::SlotFailed, "failed", -1},
    {cGUISFX::SlotStep, "gomb_navigalas", -1},
    {cGUISFX::SlotGridStep, "gomb_navigalas2", cGUISFX::SlotStep},
    {cGUISFX::SlotPress, "gomb_megnyomas", -1},
    {cGUISFX::SlotPopup, "popup", -1},
    {cGUISFX::SlotHome, "home", -1},
    {cGUISFX::SlotPage, "lapozas02", -1},
    {cGUISFX::SlotPageBack, "lapozas02r", cGUISFX::SlotPage},
    {cGUISFX::SlotBookPage, "lapozas04", cGUISFX::SlotPage},
    {cGUISFX::SlotBookPageBack, "lapozas04r", cGUISFX::SlotBookPage},
    {cGUISFX::SlotTrophy, "trophy", cGUISFX::SlotPage},
    {cGUISFX::SlotSwitch, "settings_onoff", -1},
    // A physical sound of the table sound package, not a menu sound.
    {cGUISFX::SlotSlingshot, "sfx.jyp|sligshot_right", -1},
    {cGUISFX::SlotCount, "sr_count", -1},
    {cGUISFX::SlotResult2, "sr_csatt2", -1},
    {cGUISFX::SlotResult1, "sr_csatt1", -1},
};

}  // namespace

cGUISFX::cGUISFX() {
  for (Sfx& slot : mSlots) slot = -1;
}

void cGUISFX::Initialize() {
  for (const SlotWave& entry : kWaves) {
    // This reads an id already set earlier in this loop, which is why each entry must come after
    // its fallback. For example, SlotBookPageBack takes SlotBookPage's id, which may itself be
    // SlotPage's id.
    const Sfx fallback = entry.fallback < 0 ? -1 : mSlots[entry.fallback];
    mSlots[entry.slot] = sfxManager.addWave(Jy::PureString(entry.wave), 0, fallback);
  }
  mSlots[SlotMusic] = gApplet.IsLimitedDevice() ? -1 : sfxManager.addWave(Jy::PureString("music"), 0, -1);
  // Pause and sample share the press wave's id and register no waves of their own.
  mSlots[SlotPause] = mSlots[SlotPress];
  mSlots[SlotSample] = mSlots[SlotPress];
  mCurrentVoice = 0;
  mMusicWanted = false;
}

Sfx cGUISFX::GetSlot(std::int32_t slot) const {
  // Out-of-range slots read as -1, the id PlaySFX ignores.
  if (slot < 0 || slot >= SlotNumber) return -1;
  return mSlots[slot];
}

const SfxInstance& cGUISFX::GetVoice(std::int32_t index) const {
  if (index < 0 || index >= voiceCount) JY_FATAL("cGUISFX: voice index out of range");
  return mVoices[index];
}

void cGUISFX::PlaySFX(Sfx id) {
  if (id < 0) return;
  auto busy = [this](std::int32_t index) {
    return !mVoices[index].isEmpty() && mVoices[index]->voice.isPlaying();
  };

  // The voice in turn is used if it is idle. Otherwise the others are scanned from the one after
  // it: with current 2, the order is 3, 0, 1, 2.
  std::int32_t chosen = mCurrentVoice;
  if (busy(chosen)) {
    std::int32_t freeVoice = -1;
    std::int32_t sameSound = -1;
    for (std::int32_t step = 1; step <= voiceCount; ++step) {
      const std::int32_t index = (mCurrentVoice + step) % voiceCount;
      if (!busy(index)) {
        freeVoice = index;
        break;
      }
      // This keeps the last busy voice in scan order that plays the same id.
      if (mVoices[index]->sfx == id) sameSound = index;
    }
    // All four busy: a repeated sound restarts where it already plays,
    // otherwise the oldest place in the rotation is cut.
    if (freeVoice >= 0) {
      chosen = freeVoice;
    } else if (sameSound >= 0) {
      chosen = sameSound;
    }
  }

  SfxInstance& voice = mVoices[chosen];
  if (!voice.isEmpty()) {
    voice->stop();
    voice.release();
  }
  voice = sfxManager.play(id, 1.0f, SfxManager::typeEffects, true);
  // The turn moves on only when the voice in turn was used. A free or same-sound voice taken
  // elsewhere leaves it, so the next call tries the same voice first.
  if (chosen == mCurrentVoice) mCurrentVoice = (chosen + 1) % voiceCount;
}

bool cGUISFX::IsSFXPlaying(Sfx id) const {
  for (const SfxInstance& voice : mVoices) {
    if (!voice.isEmpty() && voice->sfx == id && voice->voice.isPlaying()) return true;
  }
  return false;
}

bool cGUISFX::PlayUnlessPlaying(Sfx id) {
  if (id < 0 || IsSFXPlaying(id)) return false;
  PlaySFX(id);
  return true;
}

void cGUISFX::StartMenuMusic() {
  if (!gApplet.IsLimitedDevice()) mMusicWanted = true;
  CheckMenuMusic();
}

void cGUISFX::CheckMenuMusic() {
  if (!mMusicWanted || gApplet.IsLimitedDevice()) return;
  // Music that is still playing is left alone, so repeated calls do not restart it.
  if (!mMusicVoice.isEmpty() && mMusicVoice->voice.isPlaying()) return;
  mMusicVoice = sfxManager.playMusic(mSlots[SlotMusic]);
}

void cGUISFX::StopMenuMusic() {
  if (gApplet.IsLimitedDevice()) return;
  mMusicWanted = false;
  if (!mMusicVoice.isEmpty()) mMusicVoice->stop();
  sfxManager.destroyWave(mSlots[SlotMusic]);
  mSlots[SlotMusic] = -1;
}

void cGUISFX::LoadMenuMusicIfNotLoaded() {
  if (mSlots[SlotMusic] != -1 || gApplet.IsLimitedDevice()) return;
  mSlots[SlotMusic] = sfxManager.addWave(Jy::PureString("music"), 0, -1);
}

void cGUISFX::ReleaseVoices() {
  mMusicVoice.release();
  for (SfxInstance& voice : mVoices) voice.release();
}
