#pragma once

// The kit's 6 x 6 panel with its camera and its rectangle "Area", the
// movie the component tests drag fingers over.

namespace ComponentTest {

inline constexpr const char* kPanel = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
}
)";

}  // namespace ComponentTest
