#pragma once

// Brings the music back after something else silenced it (another
// application's audio, an advert).
class cBackgroundMusicHandler {
 public:
  // Clears the sound manager's music-muted flag and resumes every paused
  // music voice.
  static void UnmuteMusic();
};
