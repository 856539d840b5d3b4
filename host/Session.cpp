/*
 * Builds one run's surface and display link from the options, either headless or windowed, and
 * later writes screenshots from the frame the surface kept. openSession must come first, because
 * the other functions read `session.options` and `session.surface`. For each frame named by
 * --screenshot-at, keepFrameIfAsked runs before that frame's tick and writeFrameIfAsked runs after
 * it. finishSession runs once the link's run has ended.
 */
#include "host/Session.h"

#include "host/HeadlessSurface.h"
#include "host/Screenshot.h"
#include "host/WindowSurface.h"

namespace Host {

bool openSession(const Options& options, Session& session, std::string& error) {
  // Resetting the session first means a failed open leaves no surface or link from an earlier
  // call.
  session = Session{};
  session.options = options;
  if (options.headless) {
    HeadlessSurface::Settings settings;
    settings.width = options.width;
    settings.height = options.height;
    auto surface = HeadlessSurface::create(settings, error);
    if (!surface) return false;
    // The link is given the surface itself before the owning pointer moves into the session; the
    // move only transfers ownership, so the reference stays valid.
    session.displayLink = std::make_unique<HeadlessDisplayLink>(*surface, options.frames);
    session.surface = std::move(surface);
  } else {
    WindowSurface::Settings settings;
    // Without --size the window is fitted to the screen, in the device's
    // shape: a phone held upright, or a tablet. With it, its size is the
    // picture's shape.
    settings.width = options.sizeGiven ? options.width : 0;
    settings.height = options.sizeGiven ? options.height : 0;
    settings.shapeWidth = options.sizeGiven ? options.width
                          : options.tablet  ? kTabletShapeWidth
                                            : kPhoneShapeWidth;
    settings.shapeHeight = options.sizeGiven ? options.height
                           : options.tablet  ? kTabletShapeHeight
                                             : kPhoneShapeHeight;
    auto surface = WindowSurface::create(settings, error);
    if (!surface) {
      error += " (--headless runs without a window)";
      return false;
    }
    WindowDisplayLink::Settings linkSettings;
    // A frame count reaches the window link only when it was given explicitly; otherwise the limit
    // is 0.
    linkSettings.frameLimit = options.frameLimitGiven ? options.frames : 0;
    session.displayLink = std::make_unique<WindowDisplayLink>(*surface, linkSettings);
    session.surface = std::move(surface);
  }
  // The last frame is kept only when a --screenshot path exists, so runs without one skip the
  // capture.
  session.displayLink->setKeepLastFrame(!options.screenshotPath.empty());
  return true;
}

bool finishSession(const Session& session, std::string& error) {
  if (session.options.screenshotPath.empty()) return true;
  // The surface is checked as well, since a default Session that was never opened has none.
  if (!session.surface || session.surface->lastFrame().empty()) {
    error = "no frame was kept for the screenshot " + session.options.screenshotPath;
    return false;
  }
  return writePng(session.surface->lastFrame(), session.options.screenshotPath, error);
}

// Capture is switched on only from `off`, so a surface already capturing every frame keeps that
// mode.
void keepFrameIfAsked(Session& session, std::uint64_t frame) {
  // A surface that keeps every frame already keeps this one.
  if (session.surface && screenshotAskedAt(session.options, frame) &&
      session.surface->capture() == GlSurface::Capture::off)
    session.surface->setCapture(GlSurface::Capture::nextPresent);
}

bool writeFrameIfAsked(const Session& session, std::uint64_t frame, std::string& written,
                       std::string& error) {
  written.clear();
  if (!screenshotAskedAt(session.options, frame)) return true;
  // Each asked frame gets its own path derived from the one --screenshot path.
  const std::string path = screenshotPathAt(session.options.screenshotPath, frame);
  if (!session.surface || session.surface->lastFrame().empty()) {
    error = "no frame was kept for the screenshot " + path;
    return false;
  }
  if (!writePng(session.surface->lastFrame(), path, error)) return false;
  written = path;
  return true;
}

}  // namespace Host
