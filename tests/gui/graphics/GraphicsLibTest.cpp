#include "gui/graphics/GraphicsLib.h"

#include <gtest/gtest.h>
