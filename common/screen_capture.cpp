/*
 * Flushes the console before emptying the collected bytes, so each capture is complete.
 */
#include "common/screen_capture.h"

#include <utility>

namespace dwx {

std::string ScreenCapture::Take() {
  con_.Flush();
  return std::exchange(out_.bytes, {});
}

}  // namespace dwx
