#pragma once

#include <gtest/gtest.h>

#include <string>

#include "jy/io/FileSystem_General.h"
#include "sound/SfxManager.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/sound/support/TestWaves.h"

namespace SoundTest {

// A manager of the game's shape over an in-memory file system, which is the
// engine's file system for the test.
class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Jy::fileSystem;
    Jy::fileSystem = &files;
    manager.initialize(44, 6, 4);
  }
  void TearDown() override {
    dropQueuedWaves();
    Jy::fileSystem = saved;
  }

  // A real wave of `frames` frames, read at once: its voices play.
  Sfx load(const std::string& path, std::int32_t frames = 4410, SfxStyle style = 1) {
    files.files[path] = wavBytes(frames);
    return manager.loadWave(Jy::PureString(path.c_str()), files, style);
  }

  AppTest::MemoryFileSystem files;
  Jy::FileSystem* saved = nullptr;
  SfxManager manager;
};

}  // namespace SoundTest
