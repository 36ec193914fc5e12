#pragma once
// The framework on a real terminal through ncursesw: the cell buffer drawn in 16 colours, as UTF-8
// when the locale's character set is UTF-8 and else in ASCII with the terminal's line-drawing
// characters; keys and mouse clicks turned into the framework's events. The terminal is put back
// when the object goes, also when an error or a signal ends the program.

#include "vision/terminal.h"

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
  bool utf8_ = false;  // the locale's character set is UTF-8
};

}  // namespace dwx::vision
