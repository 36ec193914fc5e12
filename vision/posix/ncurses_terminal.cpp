#include "vision/posix/ncurses_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/exit.h"
#include "platform/screen.h"
#include "platform/terminal.h"
#include "vision/keys.h"
#include "vision/narrow_glyphs.h"

namespace dwx::vision {

namespace {

constexpr int kPollMs = 100;    // how often a wait looks at the signal flag
constexpr int kAltWaitMs = 50;  // how long ESC waits for the letter of an Alt key

// PC colour numbers (blue and red swapped against the terminal's order).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

uint8_t TypedCp437(wint_t wc) { return UnicodeToCp437(static_cast<char32_t>(wc)).value_or(0); }

uint16_t FunctionKey(int k) {
  if (k >= KEY_F(1) && k <= KEY_F(10)) return ScanKey(scan::Function(1 + (k - KEY_F(1))));
  switch (k) {
    case KEY_UP:
      return key::Up;
    case KEY_DOWN:
      return key::Down;
    case KEY_LEFT:
      return key::Left;
    case KEY_RIGHT:
      return key::Right;
    case KEY_HOME:
      return key::Home;
    case KEY_END:
      return key::End;
    case KEY_PPAGE:
      return key::PgUp;
    case KEY_NPAGE:
      return key::PgDn;
    case KEY_IC:
      return key::Ins;
    case KEY_DC:
      return key::Del;
    case KEY_BACKSPACE:
      return key::Backspace;
    case KEY_ENTER:
      return key::Enter;
    case KEY_BTAB:
      return key::ShiftTab;
    default:
      return 0;
  }
}

// The colour pair of a foreground and background. Sixteen foregrounds need 128 pairs; with eight
// colours (64 pairs, 0 being the terminal's default) light grey on black takes pair 0 and black
// on black its number.
short PairFor(int fg, int bg, bool sixteen) {
  if (sixteen) return static_cast<short>(bg * 16 + fg + 1);
  const int index = bg * 8 + (fg & 7);
  if (index == 7) return 0;
  return static_cast<short>(index == 0 ? 7 : index);
}

// Whether the locale's character set, as setlocale took it from the environment, is UTF-8.
bool LocaleIsUtf8() {
  std::string set;
  for (const char* p = nl_langinfo(CODESET); p && *p; ++p)
    if (*p != '-') set += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return set == "utf8";
}

}  // namespace

NcursesTerminal::NcursesTerminal() {
  std::setlocale(LC_ALL, "");
  utf8_ = LocaleIsUtf8();
  // Raw mode of the line layer off first, so that ncurses takes the sysop's own settings as
  // the ones to put back.
  RestoreTerminal();
  // newterm, unlike initscr, returns instead of exiting when TERM names no known terminal,
  // so the failure reaches the run time's report like every other.
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    const char* term = std::getenv("TERM");
    throw IoError{"open", std::string("the terminal (TERM=") + (term ? term : "") + ")", ENOTTY};
  }
  open_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  timeout(kPollMs);
  mousemask(BUTTON1_PRESSED | BUTTON1_CLICKED, nullptr);
  mouseinterval(0);
  if (has_colors()) {
    start_color();
    sixteen_colours_ = COLORS >= 16 && COLOR_PAIRS > 128;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < (sixteen_colours_ ? 16 : 8); ++fg) {
        const short pair = PairFor(fg, bg, sixteen_colours_);
        if (pair == 0) continue;
        const short f = static_cast<short>(kPcToCurses[fg & 7] + (fg >= 8 ? 8 : 0));
        init_pair(pair, f, kPcToCurses[bg]);
      }
  }
}

NcursesTerminal::~NcursesTerminal() { Close(); }

void NcursesTerminal::Close() {
  if (!open_) return;
  open_ = false;
  curs_set(1);
  endwin();
  // What was on the terminal before (the title splash) goes, as the framework clears the
  // screen when it ends.
  static const char kClear[] = "\x1b[0m\x1b[2J\x1b[H";
  if (::write(1, kClear, sizeof kClear - 1) < 0) return;  // nothing more to do either way
}

Point NcursesTerminal::Size() {
  int h = 0, w = 0;
  getmaxyx(stdscr, h, w);
  return {w, h};
}

void NcursesTerminal::Present(const CellBuffer& screen) {
  const int h = std::min(screen.height(), LINES), w = std::min(screen.width(), COLS);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Cell& c = screen.at(x, y);
      const int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
      attr_t a = A_NORMAL;
      short pair = 0;
      if (has_colors()) {
        pair = PairFor(fg, bg, sixteen_colours_);
        if (!sixteen_colours_ && fg >= 8) a |= A_BOLD;
      } else {
        // Without colours the grey surfaces (desktop, menus, dialogs) are reversed, so input
        // lines, buttons and clusters stand out of them; bright texts are bold.
        if (bg == 7) a |= A_REVERSE;
        if (fg >= 8) a |= A_BOLD;
      }
      if (!utf8_) {
        // Only ASCII is sure to show: lines, shades and blocks come from the terminal's own
        // line-drawing set, the rest from ASCII stand-ins.
        const NarrowGlyph g = NarrowGlyphFor(c.ch == 0 ? uint8_t{' '} : c.ch);
        const chtype ch = g.line_set ? NCURSES_ACS(g.ch) : static_cast<chtype>(g.ch);
        mvaddch(y, x, ch | a | static_cast<chtype>(COLOR_PAIR(pair)));
        continue;
      }
      wchar_t text[2] = {static_cast<wchar_t>(c.ch == 0 ? U' ' : Cp437ToUnicode(c.ch)), 0};
      cchar_t cell;
      setcchar(&cell, text, a, pair, nullptr);
      mvadd_wch(y, x, &cell);
    }
  }
  if (screen.cursor_visible) {
    curs_set(1);
    move(screen.cursor.y, screen.cursor.x);
  } else {
    curs_set(0);
    move(h > 0 ? h - 1 : 0, w > 0 ? w - 1 : 0);
  }
  refresh();
}

void NcursesTerminal::Pause(int ms) { napms(ms); }

Event NcursesTerminal::NextEvent() {
  int unread = 0;  // waits in a row that gave no key while the input polled as readable
  for (;;) {
    if (HangupRequested()) throw ProgramExit{kExitHangup};
    wint_t ch = 0;
    const int r = get_wch(&ch);
    if (r == ERR) {
      // A wait that ended without a key: the time is up, or the terminal is gone. Input that
      // stays readable yet gives no key is at its end or failing (a file, a broken descriptor).
      pollfd p{0, POLLIN, 0};
      const int ready = poll(&p, 1, 0);
      if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) throw ProgramExit{kExitHangup};
      unread = ready > 0 && (p.revents & POLLIN) ? unread + 1 : 0;
      if (unread >= 2) throw ProgramExit{kExitHangup};
      continue;
    }
    if (r == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        const Point s = Size();
        return Event::Resize(s.x, s.y);
      }
      if (ch == KEY_MOUSE) {
        MEVENT m;
        if (getmouse(&m) == OK && (m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)))
          return Event::Click(m.x, m.y);
        continue;
      }
      if (const uint16_t k = FunctionKey(static_cast<int>(ch))) return Event::Key(k);
      continue;
    }
    if (ch == 27) {
      // ESC and a letter is Alt and the letter; ESC alone is Esc.
      timeout(kAltWaitMs);
      wint_t next = 0;
      const int r2 = get_wch(&next);
      timeout(kPollMs);
      if (r2 == OK && next < 0x80 && std::isalpha(static_cast<int>(next)))
        return Event::Key(AltCode(static_cast<char>(next)));
      if (r2 == OK && next == ' ') return Event::Key(key::AltSpace);
      if (r2 == OK)
        unget_wch(static_cast<wchar_t>(next));
      else if (r2 == KEY_CODE_YES)
        ungetch(static_cast<int>(next));
      return Event::Key(key::Esc);
    }
    if (ch == '\r' || ch == '\n') return Event::Key(key::Enter);
    const uint8_t c = TypedCp437(ch);
    if (c == 0 && ch != 0) continue;
    return Event::Key(KeyForChar(c));
  }
}

std::unique_ptr<Terminal> OpenSystemTerminal() { return std::make_unique<NcursesTerminal>(); }

}  // namespace dwx::vision
