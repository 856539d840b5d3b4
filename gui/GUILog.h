#pragma once

#include "jy/core/Log.h"

// The GUI framework's logs: "gui" under the engine's root, with "gui.script"
// for the menus' script snippets (their print and error texts, compile and
// run failures, refused member accesses), "gui.config" for object
// configuration files and "gui.layout" for layouts that cannot be measured
// or placed.
extern Jy::Log log_gui;
extern Jy::Log log_gui_script;
extern Jy::Log log_gui_config;
extern Jy::Log log_gui_layout;
