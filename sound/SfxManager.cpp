/*
 * Runs a fixed pool of source voices over a registry of wave slots. addWave or loadWave resolves a
 * name to a file and fills a slot. play and playMusic take a free voice from a voice range and
 * start it on that slot's data. process pumps the output each frame, moves fades and frees voices
 * that have finished. A freed slot is reused, and its generation number tells queued loads that it
 * changed hands. Registry calls take mRegistryLock, but the per-type voice loops and process do
 * not.
 */
#include "sound/SfxManager.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/SearchPaths.h"
#include "shell/GameFlow.h"

SfxManager sfxManager;

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;

// Moves `current` towards `target` by `step`, landing exactly on the target
// once it is reached or passed.
float moveTowards(float current, float target, float step) {
  if (current < target) {
    current += step;
    if (current >= target) current = target;
  } else {
    current -= step;
    // Written as !(current > target) so a NaN also lands on the target. With current equal to
    // target, the else branch steps down and snaps straight back. From 0.2 towards 1 by 0.5: 0.7,
    // then 1.2, which becomes 1.
    if (!(current > target)) current = target;
  }
  return current;
}

bool validType(std::int32_t type) { return type >= 0 && type < SfxManager::voiceTypeCount; }

struct Extension {
  const char* text;
  bool ogg;
};

// resolve tries these in this order for each prefix: Ogg, plain wave, then the XMA wave.
constexpr Extension kExtensions[] = {{".ogg", true}, {".wav", false}, {".xma.wav", false}};

}  // namespace

SfxManager::~SfxManager() {
  // initialize never ran, so there are no voices to release.
  if (mNodes == nullptr) return;
  // No voice may go on reading a wave freed with the registry.
  for (std::int32_t i = 0; i < mNodeCount; ++i) mNodes[i].voice.destroy();
  // A handle in another static object may outlive this one at exit; then the
  // table stays so that handle's release touches live memory.
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    // A single held voice keeps the whole table alive.
    if (mNodes[i].referenceCount != 0) return;
  }
  delete[] mNodes;
  mNodes = nullptr;
}

void SfxManager::initialize(std::int32_t voices, std::int32_t musicReserve, std::int32_t interfaceReserve,
                            const Volumes& volumes) {
  if (mNodes != nullptr) JY_FATAL("SfxManager: initialised twice");
  // With 32 voices, reserves of 4 and 4 fit; 20 and 20 exceed 32 and stop the program.
  if (voices <= 0 || musicReserve < 0 || interfaceReserve < 0 || musicReserve + interfaceReserve > voices) {
    JY_FATAL("SfxManager: voice reserves do not fit the voice count");
  }
  mMusicReserve = musicReserve;
  mInterfaceReserve = interfaceReserve;
  XAudio::initialize_simple();
  mNodes = new SourceVoiceNode[static_cast<std::size_t>(voices)];
  mNodeCount = voices;
  for (float& volume : mVolumes) volume = 1.0f;
  musicFade = 1.0f;
  musicFadeTarget = 1.0f;
  musicFadeSpeed = 0.0f;
  mPinballPitch = 1.0f;
  // The profile is indexed by voice type, so the order of its values decides which type each
  // volume goes to.
  const float profile[voiceTypeCount] = {volumes.effects, volumes.physicalEffects, volumes.music};
  for (std::int32_t type = 0; type < voiceTypeCount; ++type) {
    // Every type volume was just set to 1, so only the others need setVolume.
    if (profile[type] != 1.0f) setVolume(type, profile[type]);
  }
}

void SfxManager::initialize(std::int32_t voices, std::int32_t musicReserve, std::int32_t interfaceReserve) {
  initialize(voices, musicReserve, interfaceReserve, Volumes());
}

SfxManager::SourceVoiceNode& SfxManager::node(std::int32_t index) {
  if (index < 0 || index >= mNodeCount) JY_FATAL("SfxManager: voice index out of range");
  return mNodes[index];
}

const SfxManager::SourceVoiceNode& SfxManager::node(std::int32_t index) const {
  if (index < 0 || index >= mNodeCount) JY_FATAL("SfxManager: voice index out of range");
  return mNodes[index];
}

// Search paths ---------------------------------------------------------------

void SfxManager::addSearchPath(const Jy::PureString& path) {
  Jy::MutexLock lock(mRegistryLock);
  Jy::addSearchPathOnce(mSearchPaths, path);
}

void SfxManager::removeSearchPath(const Jy::PureString& path) {
  Jy::MutexLock lock(mRegistryLock);
  for (std::int32_t i = 0; i < mSearchPaths.count; ++i) {
    if (mSearchPaths[i] == path) {
      // Only the first matching path is removed.
      mSearchPaths.removeAt(i);
      return;
    }
  }
}

void SfxManager::setDataRoot(const Jy::PureString& root) {
  Jy::MutexLock lock(mRegistryLock);
  mDataRoot = root;
}

// Waves ----------------------------------------------------------------------

bool SfxManager::resolve(const Jy::PureString& name, SfxStyle style, Jy::String& fullPath, bool& ogg) const {
  Jy::FileSystem* files = Jy::fileSystem;
  if (files == nullptr) return false;
  Jy::PureString bare = name;
  if (bare.endsWith(".wav")) bare = Jy::PureString(bare.data, bare.length - 4);
  // Stripping ".wav" and then ".xma" turns both "hit.xma.wav" and "hit.wav" into "hit", so every
  // extension is tried again.
  if (bare.endsWith(".xma")) bare = Jy::PureString(bare.data, bare.length - 4);

  auto tryPrefix = [&](const Jy::PureString& prefix) {
    for (const Extension& extension : kExtensions) {
      Jy::String candidate(prefix);
      candidate += bare;
      candidate += Jy::PureString(extension.text);
      // fullPath and ogg are written before each existence test. On failure they hold the last
      // candidate: the style's archive with ".xma.wav".
      fullPath = candidate;
      ogg = extension.ogg;
      if (files->exists(candidate)) return true;
    }
    return false;
  };
  // Prefixes are tried in order: the bare name, each search path, then the archive chosen by style
  // ("gui_sfx.jyp|" for style 0).
  if (tryPrefix(Jy::PureString(""))) return true;
  for (const Jy::String& path : mSearchPaths) {
    if (tryPrefix(path)) return true;
  }
  return tryPrefix(Jy::PureString(style == 0 ? "gui_sfx.jyp|" : "sfx.jyp|"));
}

bool SfxManager::loopsByName(const Jy::String& fullPath) const {
  Jy::PureString below = fullPath;
  // With a root of "data/", only the part after it is searched for "LOOP", so a root that itself
  // contains "LOOP" does not make every wave loop.
  if (mDataRoot.length > 0 && below.length >= mDataRoot.length &&
      std::memcmp(below.data, mDataRoot.data, static_cast<std::size_t>(mDataRoot.length)) == 0) {
    below = Jy::PureString(below.data + mDataRoot.length, below.length - mDataRoot.length);
  }
  return below.firstIndexOf("LOOP") >= 0;
}

Sfx SfxManager::takeSlot() {
  for (std::int32_t i = 0; i < mWaves.count; ++i) {
    WaveNode& wave = mWaves[i];
    // An empty path marks a free slot, as freeWave leaves it.
    if (wave.fullPath.length != 0) continue;
    wave.wav.clear();
    wave.ogg.clear();
    return i;
  }
  // A new slot's loadables are pointed at the registry lock and the slot's generation once; a
  // reused slot keeps that setup.
  WaveNode* wave = mWaves.add();
  Jy::LoadableWave* const loadables[] = {&wave->wav, &wave->ogg};
  for (Jy::LoadableWave* loadable : loadables) {
    loadable->guard = &mRegistryLock;
    loadable->slotGeneration = &wave->generation;
  }
  return mWaves.count - 1;
}

Sfx SfxManager::addWave(const Jy::PureString& name, SfxStyle style, Sfx fallback) {
  Jy::MutexLock lock(mRegistryLock);
  Jy::String fullPath;
  bool ogg = false;
  // A name that resolves nowhere returns the caller's fallback and registers nothing.
  if (!resolve(name, style, fullPath, ogg)) return fallback;
  const Sfx existing = find(fullPath);
  // A path already registered returns its slot, so each full path holds at most one slot.
  if (existing >= 0) return existing;
  const Sfx slot = takeSlot();
  WaveNode& wave = mWaves[slot];
  wave.fullPath = fullPath;
  wave.style = style;
  // Only the loadable queued now carries this generation: a load of the
  // other kind queued before the slot was freed stays stale.
  Jy::LoadableWave& loadable = ogg ? static_cast<Jy::LoadableWave&>(wave.ogg) : wave.wav;
  loadable.queuedGeneration = wave.generation;
  // The load is queued and the slot is returned before its data arrives.
  gameFlow.flowManager().loadRepository().add(fullPath, loadable);
  return slot;
}

Sfx SfxManager::loadWave(const Jy::PureString& name, Jy::FileSystem& files, SfxStyle style) {
  Jy::MutexLock lock(mRegistryLock);
  Jy::String fullPath;
  bool ogg = false;
  // Not found: the last candidate is opened, and that fails.
  resolve(name, style, fullPath, ogg);
  const Sfx existing = find(fullPath);
  if (existing >= 0) return existing;
  Jy::InputStream* stream = files.eopen(fullPath);
  // If the file cannot be opened, nothing is registered.
  if (stream == nullptr) return -1;
  const Sfx slot = takeSlot();
  WaveNode& wave = mWaves[slot];
  wave.fullPath = fullPath;
  wave.style = style;
  Jy::LoadableWave& loadable = ogg ? static_cast<Jy::LoadableWave&>(wave.ogg) : wave.wav;
  loadable.queuedGeneration = wave.generation;
  loadable.setName(fullPath);
  // The wave is read synchronously while the registry lock is held.
  const bool loaded = loadable.loadableLoad(fullPath, *stream, nullptr);
  files.close(*stream);
  if (loaded) return slot;
  // A failed load frees the slot again and bumps its generation.
  freeWave(wave);
  return -1;
}

Sfx SfxManager::find(const Jy::PureString& fullPath) const {
  // Free slots have empty paths, so an empty path must not match them.
  if (fullPath.length == 0) return -1;
  for (std::int32_t i = 0; i < mWaves.count; ++i) {
    if (mWaves[i].fullPath == fullPath) return i;
  }
  return -1;
}

Sfx SfxManager::findWave(const Jy::PureString& fullPath) const {
  Jy::MutexLock lock(mRegistryLock);
  return find(fullPath);
}

const SfxManager::WaveNode* SfxManager::registered(Sfx sfx) const {
  if (sfx < 0 || sfx >= mWaves.count) return nullptr;
  const WaveNode& node = mWaves[sfx];
  // A freed slot counts as unregistered.
  return node.fullPath.length == 0 ? nullptr : &node;
}

const SfxManager::WaveNode* SfxManager::wave(Sfx sfx) const {
  Jy::MutexLock lock(mRegistryLock);
  return registered(sfx);
}

std::int32_t SfxManager::waveSlotCount() const {
  Jy::MutexLock lock(mRegistryLock);
  return mWaves.count;
}

void SfxManager::freeWave(WaveNode& wave) {
  wave.fullPath = Jy::String();
  wave.style = 0;
  // Loads still queued for the wave are stale from now on.
  ++wave.generation;
  wave.wav.clear();
  wave.ogg.clear();
}

void SfxManager::destroyWave(Sfx sfx) {
  Jy::MutexLock lock(mRegistryLock);
  if (sfx < 0 || sfx >= mWaves.count) return;
  // Every voice playing this wave is stopped and released before the slot is freed.
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (node.sfx != sfx) continue;
    node.voice.stop();
    // The voice lets go of the data too: a handle's holder may still call
    // resume on it.
    node.voice.destroy();
    node.paused = false;
    // referenceCount is left alone, so a voice still held by a handle is not handed out again.
    node.type = typeFree;
  }
  freeWave(mWaves[sfx]);
}

void SfxManager::cleanupNonGui() {
  Jy::MutexLock lock(mRegistryLock);
  Jy::DynamicArray<bool> used;
  used.resize(mWaves.count);
  for (std::int32_t i = 0; i < used.count; ++i) used[i] = false;
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    const SourceVoiceNode& node = mNodes[i];
    // A wave counts as used while its voice is still playing or still held by a handle.
    if ((!node.voice.isReusable() || node.referenceCount != 0) && node.sfx >= 0 && node.sfx < used.count) {
      used[node.sfx] = true;
    }
  }
  for (std::int32_t i = 0; i < mWaves.count; ++i) {
    // Only waves of a style other than 0 (the GUI style) are freed.
    if (mWaves[i].fullPath.length != 0 && mWaves[i].style != 0 && !used[i]) freeWave(mWaves[i]);
  }
}

// Voices ---------------------------------------------------------------------

std::int32_t SfxManager::allocateNode(std::int32_t first, std::int32_t end) {
  for (std::int32_t i = first; i < end; ++i) {
    SourceVoiceNode& node = mNodes[i];
    // A paused voice is skipped so that it can still be resumed; a count of 1 is the handle
    // returned to the caller.
    if (node.voice.isReusable() && node.referenceCount == 0 && !node.paused) {
      node.referenceCount = 1;
      // Destroying first releases the data of the voice's previous sound.
      node.voice.destroy();
      return i;
    }
  }
  return -1;
}

float SfxManager::gainOf(const SourceVoiceNode& node) const {
  if (!validType(node.type)) return 0.0f;
  // A type volume of 0.8 and a voice volume of 1 give a gain of 0.4; every voice is halved.
  float gain = mVolumes[node.type] * node.volume * 0.5f;
  // Muted music is silent; otherwise a musicFade of 0.5 turns that 0.4 into 0.2.
  if (node.type == typeMusic) gain = musicMuted ? 0.0f : gain * musicFade;
  return gain;
}

void SfxManager::applyGain(SourceVoiceNode& node) { node.voice.setVolume(gainOf(node)); }

SfxInstance SfxManager::play(Sfx sfx, float volume, std::int32_t type, bool interfaceSound) {
  Jy::MutexLock lock(mRegistryLock);
  const WaveNode* wave = registered(sfx);
  if (wave == nullptr || !validType(type) || mNodes == nullptr) return SfxInstance();
  const std::int32_t index = interfaceSound ? allocateNode(generalVoiceEnd(), interfaceVoiceEnd())
                                            : allocateNode(0, generalVoiceEnd());
  if (index < 0) return SfxInstance();
  // A wave loops when its path below the data root contains "LOOP".
  return startNode(index, type, sfx, *wave, loopsByName(wave->fullPath), volume);
}

SfxInstance SfxManager::play(Sfx sfx, float volume, std::int32_t type, bool interfaceSound,
                             const Jy::Point3_float&) {
  // The position argument is ignored.
  return play(sfx, volume, type, interfaceSound);
}

SfxInstance SfxManager::play(Sfx sfx, float volume, std::int32_t type, bool interfaceSound,
                             const float (&)[8]) {
  // The eight-value argument is ignored.
  return play(sfx, volume, type, interfaceSound);
}

SfxInstance SfxManager::playMusic(Sfx sfx) {
  Jy::MutexLock lock(mRegistryLock);
  // A freed slot is still a slot: its music starts nothing audible.
  if (sfx < 0 || sfx >= mWaves.count || mNodes == nullptr) return SfxInstance();
  // Music may take any voice, reserves included, and always loops.
  const std::int32_t index = allocateNode(0, mNodeCount);
  if (index < 0) return SfxInstance();
  return startNode(index, typeMusic, sfx, mWaves[sfx], true, 1.0f);
}

SfxInstance SfxManager::startNode(std::int32_t index, std::int32_t type, Sfx sfx, const WaveNode& wave,
                                  bool looping, float volume) {
  SourceVoiceNode& node = mNodes[index];
  node.type = type;
  node.sfx = sfx;
  bool submitted = false;
  // Wave data is preferred; otherwise the Ogg data is submitted, loaded or not.
  if (wave.wav.wav.data != nullptr) {
    node.voice.initialize(wave.wav.wav);
    submitted = node.voice.submit(wave.wav.wav, looping);
  } else {
    node.voice.initialize(wave.ogg.ogg);
    submitted = node.voice.submit(wave.ogg.ogg, looping);
  }
  if (!submitted) {
    // A failed submit hands the voice back to the pool.
    node.referenceCount = 0;
    node.type = typeFree;
    return SfxInstance();
  }
  node.volume = volume;
  // Target equal to volume means no fade until a caller sets one.
  node.targetVolume = volume;
  node.pitch = 1.0f;
  node.stopped = false;
  node.paused = false;
  node.stopAtTarget = false;
  applyGain(node);
  node.voice.start();
  return SfxInstance(&node);
}

void SfxManager::pauseAllByType(std::int32_t type) {
  // Only voices below generalVoiceEnd are visited.
  for (std::int32_t i = 0; i < generalVoiceEnd(); ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (node.type != type) continue;
    node.voice.pause();
    node.paused = true;
  }
}

void SfxManager::killAllByType(std::int32_t type) {
  for (std::int32_t i = 0; i < generalVoiceEnd(); ++i) {
    SourceVoiceNode& node = mNodes[i];
    // Only paused voices are killed.
    if (node.type != type || !node.paused) continue;
    node.voice.stop();
    node.paused = false;
    node.type = typeFree;
  }
}

void SfxManager::resumeAllByType(std::int32_t type) {
  for (std::int32_t i = 0; i < generalVoiceEnd(); ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (node.type != type || !node.paused) continue;
    // A stopped voice is unpaused without being resumed, so process can free it.
    if (!node.stopped) node.voice.resume();
    node.paused = false;
  }
}

void SfxManager::setVolume(std::int32_t type, float volume) {
  if (!validType(type)) return;
  mVolumes[type] = volume;
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    // Voices of that type take the new gain at once.
    if (mNodes[i].type == type) applyGain(mNodes[i]);
  }
}

float SfxManager::getVolume(std::int32_t type) const { return validType(type) ? mVolumes[type] : 0.0f; }

void SfxManager::process(float dt) {
  // The output mixes first (a capture device catches up with the clock), so
  // voices that ended by now are freed below.
  XAudio::pump();
  // From 0 towards 1 at speed 2 with dt 0.1, musicFade becomes 0.2.
  musicFade = moveTowards(musicFade, musicFadeTarget, musicFadeSpeed * dt);

  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (!node.voice.isPlaying()) continue;
    const float before = node.volume;
    const float moved = moveTowards(node.volume, node.targetVolume, node.fadeSpeed * dt);
    if (moved == node.targetVolume) {
      // A fade with stopAtTarget set, such as a fade-out to 0, stops the voice once it arrives.
      if (node.stopAtTarget) node.voice.stop();
    }
    node.volume = moved;
    // Music gain is recomputed every frame, because musicFade and musicMuted can change without
    // touching the voice.
    if (node.type == typeMusic || node.volume != before) applyGain(node);
  }

  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (!node.voice.isReusable()) continue;
    // The type is cleared only for a voice that no handle holds and that is not paused; every
    // reusable voice releases its data.
    if (node.referenceCount == 0 && !node.paused) node.type = typeFree;
    node.voice.destroy();
  }
}
