#include "sound/SfxManager.h"

#include "jy/base/Fatal.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/SearchPaths.h"

SfxManager sfxManager;

namespace {

// Moves `current` towards `target` by `step`, landing exactly on the target
// once it is reached or passed.
float moveTowards(float current, float target, float step) {
  if (current < target) {
    current += step;
    if (current >= target) current = target;
  } else {
    current -= step;
    if (!(current > target)) current = target;
  }
  return current;
}

bool validType(std::int32_t type) { return type >= 0 && type < SfxManager::voiceTypeCount; }

struct Extension {
  const char* text;
  bool ogg;
};

constexpr Extension kExtensions[] = {{".ogg", true}, {".wav", false}, {".xma.wav", false}};

}  // namespace

SfxManager::~SfxManager() {
  if (mNodes == nullptr) return;
  // A handle in another static object may outlive this one at exit; then the
  // table stays so that handle's release touches live memory.
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    if (mNodes[i].referenceCount != 0) return;
  }
  delete[] mNodes;
  mNodes = nullptr;
}

void SfxManager::initialize(std::int32_t voices, std::int32_t musicReserve, std::int32_t interfaceReserve) {
  if (mNodes != nullptr) JY_FATAL("SfxManager: initialised twice");
  if (voices <= 0 || musicReserve < 0 || interfaceReserve < 0 || musicReserve + interfaceReserve > voices) {
    JY_FATAL("SfxManager: voice reserves do not fit the voice count");
  }
  mMusicReserve = musicReserve;
  mInterfaceReserve = interfaceReserve;
  mNodes = new SourceVoiceNode[static_cast<std::size_t>(voices)];
  mNodeCount = voices;
  for (float& volume : mVolumes) volume = 1.0f;
  musicFade = 1.0f;
  musicFadeTarget = 1.0f;
  musicFadeSpeed = 0.0f;
  mPinballPitch = 1.0f;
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

void SfxManager::addSearchPath(const Jy::PureString& path) { Jy::addSearchPathOnce(mSearchPaths, path); }

void SfxManager::removeSearchPath(const Jy::PureString& path) {
  for (std::int32_t i = 0; i < mSearchPaths.count; ++i) {
    if (mSearchPaths[i] == path) {
      mSearchPaths.removeAt(i);
      return;
    }
  }
}

// Waves ----------------------------------------------------------------------

bool SfxManager::resolve(const Jy::PureString& name, SfxStyle style, Jy::String& fullPath, bool& ogg) const {
  Jy::FileSystem* files = Jy::fileSystem;
  if (files == nullptr) return false;
  Jy::PureString bare = name;
  if (bare.endsWith(".wav")) bare = Jy::PureString(bare.data, bare.length - 4);
  if (bare.endsWith(".xma")) bare = Jy::PureString(bare.data, bare.length - 4);

  auto tryPrefix = [&](const Jy::PureString& prefix) {
    for (const Extension& extension : kExtensions) {
      Jy::String candidate(prefix);
      candidate += bare;
      candidate += Jy::PureString(extension.text);
      if (files->exists(candidate)) {
        fullPath = candidate;
        ogg = extension.ogg;
        return true;
      }
    }
    return false;
  };
  if (tryPrefix(Jy::PureString(""))) return true;
  for (const Jy::String& path : mSearchPaths) {
    if (tryPrefix(path)) return true;
  }
  return tryPrefix(Jy::PureString(style == 0 ? "gui_sfx.jyp|" : "sfx.jyp|"));
}

Sfx SfxManager::takeSlot() {
  for (std::int32_t i = 0; i < mWaves.count; ++i) {
    if (mWaves[i].fullPath.length == 0) return i;
  }
  mWaves.add();
  return mWaves.count - 1;
}

Sfx SfxManager::addWave(const Jy::PureString& name, SfxStyle style, Sfx fallback) {
  Jy::String fullPath;
  bool ogg = false;
  if (!resolve(name, style, fullPath, ogg)) return fallback;
  const Sfx existing = findWave(fullPath);
  if (existing >= 0) return existing;
  const Sfx slot = takeSlot();
  WaveNode& node = mWaves[slot];
  node.fullPath = fullPath;
  node.style = style;
  node.ogg = ogg;
  return slot;
}

Sfx SfxManager::findWave(const Jy::PureString& fullPath) const {
  if (fullPath.length == 0) return -1;
  for (std::int32_t i = 0; i < mWaves.count; ++i) {
    if (mWaves[i].fullPath == fullPath) return i;
  }
  return -1;
}

const SfxManager::WaveNode* SfxManager::wave(Sfx sfx) const {
  if (sfx < 0 || sfx >= mWaves.count) return nullptr;
  const WaveNode& node = mWaves[sfx];
  return node.fullPath.length == 0 ? nullptr : &node;
}

void SfxManager::freeWave(WaveNode& wave) {
  wave.fullPath = Jy::String();
  wave.style = 0;
  wave.ogg = false;
}

void SfxManager::destroyWave(Sfx sfx) {
  if (sfx < 0 || sfx >= mWaves.count) return;
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (node.sfx != sfx) continue;
    node.voice.stop();
    node.paused = false;
    node.type = typeFree;
  }
  freeWave(mWaves[sfx]);
}

void SfxManager::cleanupNonGui() {
  Jy::DynamicArray<bool> used;
  used.resize(mWaves.count);
  for (std::int32_t i = 0; i < used.count; ++i) used[i] = false;
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    const SourceVoiceNode& node = mNodes[i];
    if ((!node.voice.isReusable() || node.referenceCount != 0) && node.sfx >= 0 && node.sfx < used.count) {
      used[node.sfx] = true;
    }
  }
  for (std::int32_t i = 0; i < mWaves.count; ++i) {
    if (mWaves[i].fullPath.length != 0 && mWaves[i].style != 0 && !used[i]) freeWave(mWaves[i]);
  }
}

// Voices ---------------------------------------------------------------------

std::int32_t SfxManager::allocateNode(std::int32_t first, std::int32_t end) {
  for (std::int32_t i = first; i < end; ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (node.voice.isReusable() && node.referenceCount == 0 && !node.paused) {
      node.referenceCount = 1;
      node.voice.destroy();
      return i;
    }
  }
  return -1;
}

float SfxManager::gainOf(const SourceVoiceNode& node) const {
  if (!validType(node.type)) return 0.0f;
  float gain = mVolumes[node.type] * node.volume * 0.5f;
  if (node.type == typeMusic) gain = musicMuted ? 0.0f : gain * musicFade;
  return gain;
}

void SfxManager::applyGain(SourceVoiceNode& node) { node.voice.gain = gainOf(node); }

SfxInstance SfxManager::play(Sfx sfx, float volume, std::int32_t type, bool interfaceSound) {
  const WaveNode* registered = wave(sfx);
  if (registered == nullptr || !validType(type) || mNodes == nullptr) return SfxInstance();
  const std::int32_t index = interfaceSound ? allocateNode(generalVoiceEnd(), interfaceVoiceEnd())
                                            : allocateNode(0, generalVoiceEnd());
  if (index < 0) return SfxInstance();
  return startNode(index, type, sfx, registered->fullPath.firstIndexOf("LOOP") >= 0, volume);
}

SfxInstance SfxManager::playMusic(Sfx sfx) {
  if (sfx < 0 || sfx >= mWaves.count || mNodes == nullptr) return SfxInstance();
  const std::int32_t index = allocateNode(0, mNodeCount);
  if (index < 0) return SfxInstance();
  return startNode(index, typeMusic, sfx, true, 1.0f);
}

SfxInstance SfxManager::startNode(std::int32_t index, std::int32_t type, Sfx sfx, bool looping,
                                  float volume) {
  SourceVoiceNode& node = mNodes[index];
  node.type = type;
  node.sfx = sfx;
  node.voice.looping = looping;
  node.volume = volume;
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
    if (!node.stopped) node.voice.resume();
    node.paused = false;
  }
}

void SfxManager::setVolume(std::int32_t type, float volume) {
  if (!validType(type)) return;
  mVolumes[type] = volume;
  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    if (mNodes[i].type == type) applyGain(mNodes[i]);
  }
}

float SfxManager::getVolume(std::int32_t type) const { return validType(type) ? mVolumes[type] : 0.0f; }

void SfxManager::process(float dt) {
  musicFade = moveTowards(musicFade, musicFadeTarget, musicFadeSpeed * dt);

  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (!node.voice.isPlaying()) continue;
    const float before = node.volume;
    const float moved = moveTowards(node.volume, node.targetVolume, node.fadeSpeed * dt);
    if (moved == node.targetVolume) {
      if (node.stopAtTarget) node.voice.stop();
    }
    node.volume = moved;
    if (node.type == typeMusic || node.volume != before) applyGain(node);
  }

  for (std::int32_t i = 0; i < mNodeCount; ++i) {
    SourceVoiceNode& node = mNodes[i];
    if (!node.voice.isReusable()) continue;
    if (node.referenceCount == 0 && !node.paused) node.type = typeFree;
    node.voice.destroy();
  }
}
