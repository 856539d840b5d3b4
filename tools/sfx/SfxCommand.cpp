// sfx: makes sound files from generated signals, plays one, and mixes timed
// plays into a WAV file through the engine's mixer.
//
//   sfx wav OUT [--form pcm16|pcm8|ext16|ext8|adpcm] [--block-align N] [--loop FRAME] SIGNAL
//   sfx ogg OUT [--quality Q] SIGNAL
//       SIGNAL: [--wave sine|square|sweep|noise] [--rate HZ] [--channels 1|2]
//               [--seconds S] [--frequency HZ] [--amplitude A] [--seed N]
//   sfx play FILE
//   sfx render OUT SECONDS [AT FILE VOLUME]...
//       each FILE starts AT seconds in, at VOLUME (1 is unity); a file whose
//       name holds "LOOP" loops, as in the game.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/CaptureAudioDevice.h"
#include "host/audio/SdlAudioDevice.h"
#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/audio/XAudio.h"
#include "jy/io/InputStream.h"
#include "tools/FileBytes.h"
#include "tools/sfx/OggWriter.h"
#include "tools/sfx/WavWriter.h"

namespace {

namespace XAudio = Jy::Xbox360_::XAudio;

int usage() {
  // Returns 2 so every command can return it directly as its usage-error exit status.
  std::fputs(
      "usage: sfx wav OUT [--form pcm16|pcm8|ext16|ext8|adpcm] [--block-align N] [--loop FRAME] SIGNAL\n"
      "       sfx ogg OUT [--quality Q] SIGNAL\n"
      "         SIGNAL: [--wave sine|square|sweep|noise] [--rate HZ] [--channels 1|2]\n"
      "                 [--seconds S] [--frequency HZ] [--amplitude A] [--seed N]\n"
      "       sfx play FILE\n"
      "       sfx render OUT SECONDS [AT FILE VOLUME]...\n",
      stderr);
  return 2;
}

bool number(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // Accepts only text that is entirely a finite number, so "", "1x", "inf" and "nan" are all
  // refused.
  return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// A sound file read into the engine's forms: a WAV, else an Ogg Vorbis file.
struct LoadedSound {
  std::vector<std::uint8_t> bytes;
  Jy::SimpleWav wav;
  Jy::OggVorbis ogg;
  bool isOgg = false;

  bool load(const std::string& path, std::string& error) {
    // Files of 2 GiB or more are refused, because the memory streams below take an int32 size.
    if (!ToolFiles::readFile(path, bytes) || bytes.size() >= (std::size_t{1} << 31)) {
      error = "cannot read " + path;
      return false;
    }
    const auto size = static_cast<std::int32_t>(bytes.size());
    Jy::MemoryInputStream asWav(bytes.data(), size);
    const char* wavReason = nullptr;
    // WAV is tried first. Only if it fails is the Ogg reader tried, on a fresh stream over the
    // same bytes.
    if (wav.load(asWav, nullptr, 0, &wavReason)) return true;
    Jy::MemoryInputStream asOgg(bytes.data(), size);
    const char* oggReason = nullptr;
    if (ogg.load(asOgg, &oggReason)) {
      isOgg = true;
      return true;
    }
    error = path + ": not a playable sound (as WAV: " + wavReason + "; as Ogg Vorbis: " + oggReason + ")";
    return false;
  }

  // Frames and rate come from whichever form load filled, as chosen by isOgg.
  std::int32_t frames() const { return isOgg ? ogg.frames : wav.frames; }
  std::int32_t rate() const { return isOgg ? ogg.sampleRate : static_cast<std::int32_t>(wav.sampleRate); }

  // Binds the voice and lists it; false when the mixer refuses it.
  bool submitTo(XAudio::SourceVoice& voice, bool loop) const {
    // The voice is initialised from the same form it is then submitted with.
    if (isOgg) {
      voice.initialize(ogg);
      return voice.submit(ogg, loop);
    }
    voice.initialize(wav);
    return voice.submit(wav, loop);
  }
};

// The signal options shared by "wav" and "ogg"; false on an unknown option.
bool signalOption(const std::vector<std::string>& args, std::size_t& i, JyTool::SignalSpec& spec,
                  double& seconds) {
  const std::string& option = args[i];
  // Every signal option takes a value, so an option at the end of the list is refused. `i` moves
  // past the value only after this check.
  if (i + 1 >= args.size()) return false;
  const std::string& text = args[++i];
  double value = 0.0;
  if (option == "--wave") {
    if (text == "sine") {
      spec.waveform = JyTool::Waveform::sine;
    } else if (text == "square") {
      spec.waveform = JyTool::Waveform::square;
    } else if (text == "sweep") {
      spec.waveform = JyTool::Waveform::sweep;
    } else if (text == "noise") {
      spec.waveform = JyTool::Waveform::noise;
    } else {
      return false;
    }
    return true;
  }
  // All the remaining options are numeric. An unknown name and an out-of-range value both end in
  // the final else and return false.
  if (!number(text, value)) return false;
  // Example: --rate 48000.7 passes the check and is truncated to 48000.
  if (option == "--rate" && value >= 1 && value <= 192000) {
    spec.sampleRate = static_cast<std::int32_t>(value);
  } else if (option == "--channels" && (value == 1 || value == 2)) {
    spec.channels = static_cast<std::int32_t>(value);
  } else if (option == "--seconds" && value > 0 && value <= 600) {
    seconds = value;
  } else if (option == "--frequency" && value > 0) {
    spec.frequency = value;
  } else if (option == "--amplitude" && value >= 0 && value <= 32767) {
    spec.amplitude = value;
  } else if (option == "--seed" && value >= 0 && value <= 4294967295.0) {
    spec.seed = static_cast<std::uint32_t>(value);
  } else {
    return false;
  }
  return true;
}

int makeFile(const std::vector<std::string>& args, bool ogg) {
  // args[0] names the command and args[1] is the output path, so options start at index 2.
  if (args.size() < 2) return usage();
  JyTool::SignalSpec spec;
  double seconds = 1.0;
  JyTool::WavOptions wavOptions;
  JyTool::OggOptions oggOptions;
  for (std::size_t i = 2; i < args.size(); ++i) {
    double value = 0.0;
    // Options specific to the command are checked first. Anything else goes to signalOption, and a
    // failure there is a usage error.
    if (!ogg && args[i] == "--form" && i + 1 < args.size()) {
      const std::string& form = args[++i];
      if (form == "pcm16") {
        wavOptions.form = JyTool::WavForm::pcm16;
      } else if (form == "pcm8") {
        wavOptions.form = JyTool::WavForm::pcm8;
      } else if (form == "ext16") {
        wavOptions.form = JyTool::WavForm::extensible16;
      } else if (form == "ext8") {
        wavOptions.form = JyTool::WavForm::extensible8;
      } else if (form == "adpcm") {
        wavOptions.form = JyTool::WavForm::adpcm;
      } else {
        return usage();
      }
    } else if (!ogg && args[i] == "--block-align" && i + 1 < args.size() && number(args[++i], value) &&
               value >= 16 && value <= 65535) {
      // 16 bytes hold a stereo block's two headers and some codes.
      wavOptions.blockAlign = static_cast<std::int32_t>(value);
    } else if (!ogg && args[i] == "--loop" && i + 1 < args.size() && number(args[++i], value) && value >= 0) {
      wavOptions.loopStart = static_cast<std::int32_t>(value);
    } else if (ogg && args[i] == "--quality" && i + 1 < args.size() && number(args[++i], value) &&
               value >= -0.1 && value <= 1.0) {
      oggOptions.quality = static_cast<float>(value);
    } else if (!signalOption(args, i, spec, seconds)) {
      return usage();
    }
  }
  // Seconds are rounded to whole frames: 0.5 s at 44100 Hz gives 22050. The option limits (600 s,
  // 192000 Hz) keep the count within int32.
  spec.frames = static_cast<std::int32_t>(std::lround(seconds * spec.sampleRate));
  const JyTool::Signal signal = JyTool::makeSignal(spec);
  std::vector<std::uint8_t> bytes;
  if (ogg) {
    std::string error;
    if (!JyTool::encodeOgg(signal, oggOptions, bytes, error)) {
      std::fprintf(stderr, "sfx: %s\n", error.c_str());
      return 1;
    }
  } else {
    // Only the Ogg path can refuse a signal; the WAV encoder's result is used as it is.
    bytes = JyTool::encodeWav(signal, wavOptions);
  }
  if (!ToolFiles::writeFile(args[1], bytes)) {
    std::fprintf(stderr, "sfx: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}

int play(const std::vector<std::string>& args) {
  if (args.size() != 2) return usage();
  LoadedSound sound;
  std::string error;
  if (!sound.load(args[1], error)) {
    std::fprintf(stderr, "sfx: %s\n", error.c_str());
    return 1;
  }
  // The device is opened only after the file has loaded, so a bad file fails without opening sound
  // output.
  std::unique_ptr<Host::SdlAudioDevice> device = Host::SdlAudioDevice::open(error);
  if (!device) {
    std::fprintf(stderr, "sfx: no sound output: %s\n", error.c_str());
    return 1;
  }
  XAudio::SourceVoice voice;
  if (!sound.submitTo(voice, false)) {
    std::fprintf(stderr, "sfx: the mixer refused %s\n", args[1].c_str());
    return 1;
  }
  std::printf("%s: %s, %d frames at %d Hz (%.2f s)\n", args[1].c_str(), sound.isOgg ? "Ogg Vorbis" : "WAV",
              sound.frames(), sound.rate(), static_cast<double>(sound.frames()) / sound.rate());
  voice.start();
  // Polls every 10 ms, pumping the device each time, until the voice stops playing.
  while (voice.isPlaying()) {
    device->pump();
    SDL_Delay(10);
  }
  // The device's last buffers still play.
  SDL_Delay(100);
  return 0;
}

int render(const std::vector<std::string>& args) {
  double seconds = 0.0;
  // After SECONDS the arguments must come in triples of AT, FILE and VOLUME. SECONDS must lie
  // between 0 and 3600.
  if (args.size() < 3 || (args.size() - 3) % 3 != 0 || !number(args[2], seconds) || seconds < 0 ||
      seconds > 3600) {
    return usage();
  }
  struct Play {
    std::int64_t startFrame = 0;
    float volume = 1.0f;
    bool loop = false;
    // Held by unique_ptr, so moving a Play into the vector leaves the sound and voice objects
    // where they are.
    std::unique_ptr<LoadedSound> sound;
    std::unique_ptr<XAudio::SourceVoice> voice;
  };
  std::vector<Play> plays;
  for (std::size_t i = 3; i < args.size(); i += 3) {
    double at = 0.0, volume = 0.0;
    if (!number(args[i], at) || at < 0 || !number(args[i + 2], volume) || volume < 0) return usage();
    Play p;
    // Start times are rounded to frames at the mixer's output rate.
    p.startFrame = std::llround(at * XAudio::kOutputRate);
    p.volume = static_cast<float>(volume);
    // Looping is chosen from the file name alone.
    p.loop = args[i + 1].find("LOOP") != std::string::npos;
    p.sound = std::make_unique<LoadedSound>();
    std::string error;
    if (!p.sound->load(args[i + 1], error)) {
      std::fprintf(stderr, "sfx: %s\n", error.c_str());
      return 1;
    }
    p.voice = std::make_unique<XAudio::SourceVoice>();
    plays.push_back(std::move(p));
  }
  const std::int64_t total = std::llround(seconds * XAudio::kOutputRate);
  Host::CaptureAudioDevice capture(Host::CaptureAudioDevice::Pace::pulled, args[1]);
  std::int64_t now = 0;
  // Each pass starts the plays due at `now`, finds the earliest later start (or the end), and
  // mixes exactly up to it, so every play begins on its own frame. Example: a total of 44100
  // frames with one start at 22050 pulls 22050 frames, starts the play, then pulls 22050 more.
  while (true) {
    std::int64_t next = total;
    for (Play& p : plays) {
      // A play starts only when `now` equals its frame exactly. `now` only takes start frames
      // below the total and the total itself, so a play set after the end never starts.
      if (p.startFrame == now) {
        if (!p.sound->submitTo(*p.voice, p.loop)) {
          std::fprintf(stderr, "sfx: the mixer refused a play\n");
          return 1;
        }
        p.voice->setVolume(p.volume);
        p.voice->start();
      } else if (p.startFrame > now && p.startFrame < next) {
        next = p.startFrame;
      }
    }
    // This check comes after the start pass, so a play set exactly at the end is started but never
    // mixed.
    if (now >= total) break;
    capture.pull(static_cast<std::int32_t>(next - now));
    now = next;
  }
  std::string error;
  if (!capture.finish(error)) {
    std::fprintf(stderr, "sfx: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The program name is dropped, so args[0] is the command.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  if (args[0] == "wav") return makeFile(args, false);
  if (args[0] == "ogg") return makeFile(args, true);
  if (args[0] == "play") return play(args);
  if (args[0] == "render") return render(args);
  return usage();
}
