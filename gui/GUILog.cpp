/*
 * Defines the "gui" log under the engine's root log and its three child logs, all at notice level.
 */
#include "gui/GUILog.h"

Jy::Log log_gui(Jy::log, Jy::PureString("gui", 3), Jy::logNotice);
Jy::Log log_gui_script(log_gui, Jy::PureString("script", 6), Jy::logNotice);
Jy::Log log_gui_config(log_gui, Jy::PureString("config", 6), Jy::logNotice);
Jy::Log log_gui_layout(log_gui, Jy::PureString("layout", 6), Jy::logNotice);
