#pragma once
// The door's screens written into a string rather than to a caller, for a tool that puts them
// into a file.

#include <string>

#include "common/console.h"
#include "platform/clock.h"
#include "platform/context.h"
#include "platform/exec.h"
#include "platform/line.h"
#include "platform/screen.h"

namespace dwx {

// A console with no caller behind it: what is written to it collects until Take. It has no keys
// (a read is the end of input, as after a hang-up), starts no program and has no local screen;
// its clock is the system's.
class ScreenCapture {
 public:
  ScreenCapture() = default;
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  Console& con() { return con_; }
  // Everything written since the last Take.
  std::string Take();

 private:
  class NoKeys : public ByteSource {
   public:
    int Read(int) override { return kEnd; }
    bool Ready() override { return true; }
    int Peek() override { return kEnd; }
  };
  class Collect : public ByteSink {
   public:
    void Write(const char* data, size_t size) override { bytes.append(data, size); }
    std::string bytes;
  };
  class NoPrograms : public Launcher {
   public:
    using Launcher::Run;
    int Run(const std::filesystem::path&, std::string_view, std::string_view,
            const std::vector<std::string>&) override {
      return kNotStarted;
    }
  };
  class NoScreen : public LocalScreen {
   public:
    void Show(const ScreenImage&) override {}
  };

  NoKeys in_;
  Collect out_;
  Line line_{in_, out_};
  SystemClock clock_;
  NoPrograms launcher_;
  NoScreen screen_;
  Context ctx_{line_, clock_, launcher_, screen_, {}};
  Console con_{ctx_};
};

}  // namespace dwx
