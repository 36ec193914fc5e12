#pragma once
// The framework on a real terminal through ncursesw: the cell buffer drawn as UTF-8 in 16 colours,
// keys and mouse clicks turned into the framework's events. The terminal is put back when the
// object goes, also when an error or a signal ends the program.

#include "platform/vision/terminal.h"

namespace dwx::vision {

class NcursesTerminal : public Terminal {
 public:
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  Point Size() override;
  // Throws ProgramExit{kExitHangup} when SIGHUP or SIGTERM arrived while waiting.
  Event NextEvent() override;
  void Present(const CellBuffer& screen) override;
  void Pause(int ms) override;

  // Puts the terminal back (idempotent).
  void Close();

 private:
  bool open_ = false;
  bool sixteen_colours_ = false;
};

}  // namespace dwx::vision
