/*
 * Swaps the GL table's two draw entries for functions that do nothing, and back again, saving
 * whatever entries were there at the moment of shutting.
 */
#include "host/DrawGate.h"

namespace Host {

namespace {

void GL_APIENTRY skipDrawArrays(GLenum, GLint, GLsizei) {}
void GL_APIENTRY skipDrawElements(GLenum, GLsizei, GLenum, const void*) {}

}  // namespace

void DrawGate::setOpen(bool open) {
  // A call for the state already set returns here, so the saved entries are never overwritten by
  // the skip functions.
  if (open == open_) return;
  if (open) {
    Jy::glApi.DrawArrays = drawArrays_;
    Jy::glApi.DrawElements = drawElements_;
  } else {
    drawArrays_ = Jy::glApi.DrawArrays;
    drawElements_ = Jy::glApi.DrawElements;
    Jy::glApi.DrawArrays = skipDrawArrays;
    Jy::glApi.DrawElements = skipDrawElements;
  }
  open_ = open;
  Jy::glDrawsLeftOut = !open;
}

}  // namespace Host
