#pragma once
// The framework's standard colours (attribute bytes: background high nibble, foreground low).

#include <cstdint>

namespace dwx::vision::color {

// Menu bar, menu box and status line.
constexpr uint8_t kMenuNormal = 0x70, kMenuDisabled = 0x78, kMenuShortcut = 0x74,
                  kMenuSelected = 0x20, kMenuSelectedDisabled = 0x28, kMenuSelectedShortcut = 0x24;
// Desktop background and its pattern character (light shade).
constexpr uint8_t kDesktop = 0x71, kDesktopPattern = 0xB0;
// What a window's shadow leaves of the cells under it.
constexpr uint8_t kShadow = 0x08;
// Grey dialog.
constexpr uint8_t kFramePassive = 0x70, kFrameActive = 0x7F, kCloseIconBrackets = 0x7F,
                  kCloseIcon = 0x7A;
constexpr uint8_t kLabelNormal = 0x70, kLabelHighlighted = 0x7F, kLabelShortcut = 0x7E;
constexpr uint8_t kInputText = 0x1F, kInputSelected = 0x2F, kInputArrows = 0x1A;
constexpr uint8_t kButtonNormal = 0x20, kButtonDefault = 0x2B, kButtonFocused = 0x2F,
                  kButtonShortcut = 0x2E, kButtonDisabled = 0x78, kButtonShadow = 0x70;
constexpr uint8_t kClusterNormal = 0x30, kClusterCursor = 0x3F, kClusterShortcut = 0x3E,
                  kClusterDisabled = 0x38;

}  // namespace dwx::vision::color
