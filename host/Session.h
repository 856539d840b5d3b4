#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/DisplayLink.h"
#include "host/GlSurface.h"
#include "host/Options.h"

namespace Host {

// Everything the program's entry needs from the host for one run: the
// surface the engine draws into and the link that drives its frames.
//
//   Host::Session session;
//   if (!Host::openSession(options, session, error)) { report; return 1; }
//   ... Jy::initialize(session.surface->drawableWidth(), session.surface->drawableHeight());
//   session.displayLink->run(tick, appDelegate);
//   if (!Host::finishSession(session, error)) { report; return 1; }
struct Session {
  Options options;
  std::unique_ptr<GlSurface> surface;
  std::unique_ptr<DisplayLink> displayLink;
};

// Opens a headless surface and link, or a window and its link, as the
// options say; the surface is current afterwards. With --screenshot the link
// keeps the last frame. False with the reason in `error`.
bool openSession(const Options& options, Session& session, std::string& error);

// Writes the screenshot the options ask for; true at once without one.
// False when no frame was kept or the file cannot be written.
bool finishSession(const Session& session, std::string& error);

// The pictures of the frames --screenshot-at names: before such a frame's
// tick, keepFrameIfAsked makes the surface keep the frame it presents;
// after the tick, writeFrameIfAsked writes it to screenshotPathAt (its path
// in `written`). Nothing happens for other frames (true, `written` empty);
// false with the reason when no picture was kept or the file cannot be
// written.
void keepFrameIfAsked(Session& session, std::uint64_t frame);
bool writeFrameIfAsked(const Session& session, std::uint64_t frame, std::string& written, std::string& error);

}  // namespace Host
