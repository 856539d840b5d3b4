#pragma once

#include <cstdint>

#include "jy/audio/LoadableWaves.h"
#include "jy/audio/XAudio.h"
#include "jy/containers/DynamicArray.h"
#include "jy/containers/PageArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"

namespace Jy {
class FileSystem;
}

// The application's one sound manager (`sfxManager`): the registry of waves
// found by name under search paths and read as WAV or Ogg Vorbis, a fixed
// table of voice nodes around the engine mixer's voices, the volume of each
// voice type and the music fade.
//
//     sfxManager.initialize(44, 6, 4, volumes);   // opens the sound output
//     sfxManager.addSearchPath("sfx.jyp|");
//     Sfx click = sfxManager.addWave("click", 0, -1);   // read by the next load
//     SfxInstance voice = sfxManager.play(click, 1.0f, SfxManager::typeEffects, true);
//     ...
//     sfxManager.musicFadeTarget = 0.0f;   // the frame step writes the fade
//     sfxManager.musicFadeSpeed = 0.5f;
//     sfxManager.process(dt);
//
// Threads: the main thread makes every call, except that while a game state
// is prepared the loader thread registers that state's waves and search
// paths (addWave, addSearchPath, removeSearchPath) and reads the waves; the
// registry (waves and search paths) has a lock of its own for that. Voices
// take the mixer's lock for each operation.

// Index of a registered wave; -1 is none.
using Sfx = std::int32_t;
// 0 interface (menu) sound; any other value a table sound (tables use 1).
using SfxStyle = std::int32_t;

class SfxInstance;

class SfxManager {
 public:
  enum SourceVoiceType : std::int32_t {
    typeEffects = 0,
    typePhysicalEffects = 1,
    typeMusic = 2,
    // Marks a free voice node.
    typeFree = 3,
  };
  static constexpr std::int32_t voiceTypeCount = 3;

  struct SourceVoiceNode {
    // Live SfxInstance handles.
    std::int32_t referenceCount = 0;
    std::int32_t type = typeFree;
    Sfx sfx = -1;
    float volume = 0.0f;
    float targetVolume = 0.0f;
    // Volume units per second towards targetVolume.
    float fadeSpeed = 0.0f;
    float pitch = 1.0f;
    // Set by a holder that stopped the sound itself: it is not resumed.
    bool stopped = true;
    bool paused = false;
    bool stopAtTarget = false;
    Jy::Xbox360_::XAudio::SourceVoice voice;

    // What a holder does to end its sound.
    void stop() {
      voice.stop();
      stopped = true;
    }
  };

  struct WaveNode {
    // Empty marks a free slot.
    Jy::String fullPath;
    // A wave counts as WAV while this holds data, else as Ogg Vorbis.
    Jy::LoadableSimpleWav wav;
    Jy::LoadableOggVorbis ogg;
    SfxStyle style = 0;
    // Moves on each time the slot is freed: a load queued before carries the
    // generation it was queued for, and one of an earlier generation is
    // dropped instead of landing in the slot's next wave.
    std::uint32_t generation = 0;
  };

  // The profile's volume of each voice type.
  struct Volumes {
    float effects = 1.0f;
    float physicalEffects = 1.0f;
    float music = 1.0f;
  };

  SfxManager() = default;
  ~SfxManager();
  SfxManager(const SfxManager&) = delete;
  SfxManager& operator=(const SfxManager&) = delete;

  // Opens the sound output (through the host's hook) and creates `voices`
  // nodes: the top `musicReserve` serve only music, the `interfaceReserve`
  // below them interface sounds, the rest plain effects; then applies the
  // profile's volumes that differ from 1. A shape that does not fit, or a
  // second call, is the fatal stop.
  void initialize(std::int32_t voices, std::int32_t musicReserve, std::int32_t interfaceReserve,
                  const Volumes& volumes);
  // The same with every volume 1.
  void initialize(std::int32_t voices, std::int32_t musicReserve, std::int32_t interfaceReserve);
  bool isInitialized() const { return mNodes != nullptr; }

  // Search prefixes, tried in the order added; each carries its own trailing
  // separator ("dir/", "pack.jyp|"). Equal prefixes are kept once.
  void addSearchPath(const Jy::PureString& path);
  void removeSearchPath(const Jy::PureString& path);
  // Main thread, while no state is being prepared.
  const Jy::DynamicArray<Jy::String>& searchPaths() const { return mSearchPaths; }
  // The game data root: a path that holds "LOOP" loops only for the part
  // below it (an install directory's name does not make every sound loop).
  void setDataRoot(const Jy::PureString& root);

  // Finds the wave's file through the engine file system (".ogg", ".wav",
  // ".xma.wav" on the bare name, under each search path, then in the style's
  // sound package), registers it and queues it with the game flow's load
  // repository, which reads it with the state being prepared; `fallback`
  // when there is no such file. A path registered before gives its existing
  // Sfx.
  Sfx addWave(const Jy::PureString& name, SfxStyle style, Sfx fallback);
  // Finds and registers the wave as addWave does and reads it at once from
  // `files`; -1 when it cannot be opened or is not a usable wave (nothing
  // stays registered then).
  Sfx loadWave(const Jy::PureString& name, Jy::FileSystem& files, SfxStyle style);
  Sfx findWave(const Jy::PureString& fullPath) const;
  // Stops every node playing the wave and frees its slot.
  void destroyWave(Sfx sfx);
  // Frees every table wave that no node uses.
  void cleanupNonGui();
  // The registered wave, or null for -1, a free slot or an index outside.
  // Its address stays valid; what it holds is the registry's.
  const WaveNode* wave(Sfx sfx) const;
  std::int32_t waveSlotCount() const;

  // Starts a registered wave on a free general node (interface node with the
  // flag); the empty handle when it cannot. A wave whose path holds "LOOP"
  // (below the data root) loops. A wave not read yet starts nothing audible.
  SfxInstance play(Sfx sfx, float volume, std::int32_t type, bool interfaceSound);
  // The same; the position and the channel gains (front left and right,
  // centre, low frequency, rear left and right, extra left and right) are
  // accepted and not used.
  SfxInstance play(Sfx sfx, float volume, std::int32_t type, bool interfaceSound,
                   const Jy::Point3_float& position);
  SfxInstance play(Sfx sfx, float volume, std::int32_t type, bool interfaceSound, const float (&gains)[8]);
  // Starts a wave as looping music on any free node; the empty handle for a
  // Sfx outside the registry or when no node is free.
  SfxInstance playMusic(Sfx sfx);

  // On the general nodes only, so interface sounds and reserved music stay.
  void pauseAllByType(std::int32_t type);
  void killAllByType(std::int32_t type);
  void resumeAllByType(std::int32_t type);

  // The volume of a voice type (0 to 2); applied at once to its nodes. Other
  // types are ignored (and read 0).
  void setVolume(std::int32_t type, float volume);
  float getVolume(std::int32_t type) const;

  void setZaruvidPitch(float pitch) { mPinballPitch = pitch; }
  float zaruvidPitch() const { return mPinballPitch; }

  // Per frame: lets the sound output take its step, moves the music fade
  // towards its target by speed x dt, fades the nodes, applies gains and
  // frees finished nodes no handle holds.
  void process(float dt);

  // The gain a node's voice gets: type volume x node volume x 0.5, for music
  // also x the music fade (and 0 while music is muted).
  float gainOf(const SourceVoiceNode& node) const;

  std::int32_t voiceCount() const { return mNodeCount; }
  // The node at an index inside the table; anything else is the fatal stop.
  SourceVoiceNode& node(std::int32_t index);
  const SourceVoiceNode& node(std::int32_t index) const;
  std::int32_t generalVoiceEnd() const { return mNodeCount - mMusicReserve - mInterfaceReserve; }
  std::int32_t interfaceVoiceEnd() const { return mNodeCount - mMusicReserve; }
  std::int32_t musicReserve() const { return mMusicReserve; }
  std::int32_t interfaceReserve() const { return mInterfaceReserve; }

  // The music fade, written by the frame step: current value, speed per
  // second and target (0 to 1).
  float musicFade = 1.0f;
  float musicFadeSpeed = 0.0f;
  float musicFadeTarget = 1.0f;
  // While set, music voices are silent; the background-music handler clears
  // it before resuming the music.
  bool musicMuted = false;

 private:
  std::int32_t allocateNode(std::int32_t first, std::int32_t end);
  // Binds the wave to the allocated node's voice and starts it; on failure
  // the node is free again. Under the registry lock.
  SfxInstance startNode(std::int32_t index, std::int32_t type, Sfx sfx, const WaveNode& wave, bool looping,
                        float volume);
  void applyGain(SourceVoiceNode& node);
  // The first existing candidate; false with the last one tried when none is.
  bool resolve(const Jy::PureString& name, SfxStyle style, Jy::String& fullPath, bool& ogg) const;
  bool loopsByName(const Jy::String& fullPath) const;
  const WaveNode* registered(Sfx sfx) const;
  Sfx find(const Jy::PureString& fullPath) const;
  Sfx takeSlot();
  void freeWave(WaveNode& wave);

  // Guards the waves, the search paths and the data root.
  mutable Jy::Mutex mRegistryLock;
  // Pages of 64 whose addresses never change: the load repository and the
  // voices keep pointers into them.
  Jy::PageArray<WaveNode> mWaves;
  SourceVoiceNode* mNodes = nullptr;
  std::int32_t mNodeCount = 0;
  std::int32_t mMusicReserve = 6;
  std::int32_t mInterfaceReserve = 4;
  Jy::DynamicArray<Jy::String> mSearchPaths;
  Jy::String mDataRoot;
  float mVolumes[voiceTypeCount] = {1.0f, 1.0f, 1.0f};
  float mPinballPitch = 1.0f;
};

// Counted handle to a voice node: a copy adds one to the node's count,
// dropping it takes one away. The node outlives every handle (the table is
// allocated once).
class SfxInstance {
 public:
  SfxInstance() = default;
  explicit SfxInstance(SfxManager::SourceVoiceNode* adopted) : mNode(adopted) {}
  SfxInstance(const SfxInstance& other) : mNode(other.mNode) {
    if (mNode != nullptr) ++mNode->referenceCount;
  }
  SfxInstance(SfxInstance&& other) noexcept : mNode(other.mNode) { other.mNode = nullptr; }
  SfxInstance& operator=(const SfxInstance& other) {
    if (other.mNode != nullptr) ++other.mNode->referenceCount;
    release();
    mNode = other.mNode;
    return *this;
  }
  SfxInstance& operator=(SfxInstance&& other) noexcept {
    if (this != &other) {
      release();
      mNode = other.mNode;
      other.mNode = nullptr;
    }
    return *this;
  }
  ~SfxInstance() { release(); }

  void release() {
    if (mNode != nullptr) --mNode->referenceCount;
    mNode = nullptr;
  }
  bool isEmpty() const { return mNode == nullptr; }
  SfxManager::SourceVoiceNode* get() const { return mNode; }
  SfxManager::SourceVoiceNode* operator->() const { return mNode; }

 private:
  SfxManager::SourceVoiceNode* mNode = nullptr;
};

extern SfxManager sfxManager;
