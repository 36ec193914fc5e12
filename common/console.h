#pragma once
// The door console: what every door program and tool writes and reads through. Output goes to the
// caller's line; cursor and colour control are ANSI sequences in the same stream.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/context.h"

namespace dwx {

// As a new console starts: BreakCheck on, light grey on black.
struct ConsoleState {
  bool BreakCheck = true;
  uint8_t CurrentForeground = 7;
  uint8_t CurrentBackground = 0;
  bool BlinkOn = false;
  uint8_t TextAttr = 7;
};

class Console {
 public:
  explicit Console(Context& ctx) : ctx_(ctx) {}

  ConsoleState state;

  void ClearScreen();         // ESC[2J
  void GotoXY(int x, int y);  // ESC[y;xH when 1<=x<=80 and 1<=y<=25, else nothing
  uint8_t ReadKey();          // flushes, waits; Ctrl-C with BreakCheck ends the program (255)
  bool KeyPressed();
  void ClearToEol();  // ESC[K
  void TextColor(int c);
  void TextBackground(int b);

  void Write(std::string_view text);           // bytes as they are
  void WriteLine(std::string_view text = {});  // text and CR LF
  // A text from a record, as the session's RecordTexts says, and CR LF.
  void WriteText(std::string_view text);
  void WriteTextLine(std::string_view text);
  void Write(long number);                        // decimal, '-' when negative
  std::string ReadLine(size_t max_length = 255);  // echoed line entry (Ctrl-C ends the program)
  std::string ReadSecretLine(size_t max_length = 255);  // no echo at all
  void Flush();

  Context& ctx() const { return ctx_; }

 private:
  Context& ctx_;
};

// The title splash: the image on the local screen, then the wait until the clock's second
// reaches (second + 2) mod 60 (polling with short sleeps, never longer than 3 seconds).
void ShowTitle(Context& ctx);

}  // namespace dwx
