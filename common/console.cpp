#include "common/console.h"

#include <string>

#include "common/title_image.h"
#include "platform/exit.h"
#include "platform/show_controls.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

// In PC colour order, so 1 is blue and 4 is red; entries 8 to 15 add bold for the bright colours.
constexpr std::string_view kForeground[16] = {
    "\x1b[30m",   "\x1b[34m",   "\x1b[32m",   "\x1b[36m",   "\x1b[31m",   "\x1b[35m",
    "\x1b[33m",   "\x1b[37m",   "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m",
};

constexpr std::string_view kBackground[8] = {
    "\x1b[40m", "\x1b[44m", "\x1b[42m", "\x1b[46m", "\x1b[41m", "\x1b[45m", "\x1b[43m", "\x1b[47m",
};

constexpr int kTitleSleepMs = 10;
constexpr int64_t kTitleLimitMs = 3000;

}  // namespace

void Console::ClearScreen() { Write("\x1b[2J"); }

void Console::GotoXY(int x, int y) {
  if (x < 1 || x > 80 || y < 1 || y > 25) return;
  Write("\x1b[" + std::to_string(y) + ";" + std::to_string(x) + "H");
}

uint8_t Console::ReadKey() {
  Flush();
  const uint8_t key = ctx_.line.ReadKey();
  // With BreakCheck off, Ctrl-C is returned as the ordinary key 3.
  if (key == 3 && state.BreakCheck) {
    Flush();
    throw ProgramExit{kExitBreak};
  }
  return key;
}

bool Console::KeyPressed() { return ctx_.line.KeyPressed(); }

void Console::ClearToEol() { Write("\x1b[K"); }

void Console::TextColor(int c) {
  if (!((c >= 0 && c <= 15) || (c >= 128 && c <= 143))) return;
  state.CurrentForeground = static_cast<uint8_t>(c);
  state.BlinkOn = false;
  // The reset clears bold and blink left by the last colour. It clears the background too, so that
  // is sent again before the new foreground.
  Write("\x1b[0m");
  TextBackground(state.CurrentBackground);
  if (c >= 128) {
    c -= 128;
    state.BlinkOn = true;
    Write("\x1b[5m");
  }
  Write(kForeground[c]);
  // The mask keeps the background bits: 14 on background 1 gives 0x10 + 14 = 0x1E.
  state.TextAttr = static_cast<uint8_t>((state.TextAttr & 0x70) + c);
}

void Console::TextBackground(int b) {
  if (b < 0 || b > 7) return;
  state.CurrentBackground = static_cast<uint8_t>(b);
  Write(kBackground[b]);
  state.TextAttr = static_cast<uint8_t>((state.TextAttr & 0x8F) + b * 16);
}

void Console::Write(std::string_view text) { ctx_.line.Write(text); }

void Console::WriteLine(std::string_view text) {
  ctx_.line.Write(text);
  ctx_.line.Write("\r\n");
}

void Console::Write(long number) { Write(std::to_string(number)); }

void Console::WriteText(std::string_view text) {
  const RecordTexts how = ctx_.session.record_texts;
  if (how == RecordTexts::AsTheyAre) {
    Write(text);
    return;
  }
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c != 127) {
      out += ch;  // code page 437 letters stay
    } else if (how == RecordTexts::Shown) {
      out += ShowControls(std::string_view(&ch, 1));
    }
  }
  Write(out);
}

void Console::WriteTextLine(std::string_view text) {
  WriteText(text);
  Write("\r\n");
}

std::string Console::ReadLine(size_t max_length) {
  Flush();
  return ctx_.line.ReadLine(max_length, /*echo=*/true, /*break_on_ctrl_c=*/true);
}

std::string Console::ReadSecretLine(size_t max_length) {
  Flush();
  return ctx_.line.ReadLine(max_length, /*echo=*/false, /*break_on_ctrl_c=*/true);
}

void Console::Flush() { ctx_.line.Flush(); }

void ShowTitle(Context& ctx) {
  ctx.screen.Show(TitleImage());
  // Starting within second 58 the target is 0, so the wait lasts between one and two seconds.
  const int target = (ctx.clock.Now().seconds + 2) % 60;
  const int64_t start = ctx.clock.MonotonicMs();
  while (ctx.clock.Now().seconds != target) {
    if (HangupRequested()) throw ProgramExit{kExitHangup};  // the splash waits for no one gone
    // Measured on the monotonic clock, so the loop ends even if the wall clock is set and skips
    // the target second.
    if (ctx.clock.MonotonicMs() - start >= kTitleLimitMs) break;
    ctx.clock.SleepMs(kTitleSleepMs);
  }
}

}  // namespace dwx
