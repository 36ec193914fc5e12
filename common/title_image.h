#pragma once
#include "platform/screen.h"

namespace dwx {
// The game's 80 x 25 title art in video-memory layout.
const ScreenImage& TitleImage();
}  // namespace dwx
