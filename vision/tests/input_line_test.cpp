// Input line editing, capacity, scrolling, selection on focus, masked drawing and data transfer.

#include "vision/input_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "vision/colors.h"
#include "vision/keys.h"

namespace dwx::vision {
namespace {

// An input line alone in a focused group, so that it has the focus.
struct Focused {
  Focused(int width, size_t capacity, std::string text, bool masked = false)
      : root({0, 0, width, 1}) {
    root.SetFocused(true);
    if (masked)
      line = root.Add<MaskedInputLine>(Rect{0, 0, width, 1}, capacity, '*');
    else
      line = root.Add<InputLine>(Rect{0, 0, width, 1}, capacity);
    line->SetText(std::move(text));
  }
  bool Send(uint16_t code) {  // true when the line took the key
    Event e = Event::Key(code);
    root.HandleEvent(e);
    return e.type == EventType::None;
  }
  void Type(std::string_view s) {
    for (char c : s) Send(KeyForChar(static_cast<uint8_t>(c)));
  }
  CellBuffer Draw() const {
    CellBuffer b(root.width(), 1);
    Canvas c(b, {0, 0}, {0, 0, root.width(), 1});
    root.Draw(c);
    return b;
  }
  Group root;
  InputLine* line;
};

constexpr uint16_t CtrlS = 0x1F13, CtrlD = 0x2004, CtrlA = 0x1E01, CtrlF = 0x2106, CtrlG = 0x2207,
                   CtrlV = 0x2F16, CtrlH = 0x2308;

struct EditCase {
  const char* start;
  std::vector<uint16_t> keys;
  const char* typed;
  const char* text;
  size_t cursor;
};

TEST(InputLineTest, Editing) {
  const EditCase cases[] = {
      {"abc", {}, "x", "x", 1},               // typing replaces the selected text
      {"abc", {key::Right}, "x", "abcx", 4},  // a cursor key ends the selection
      {"abc", {key::Home}, "x", "xabc", 1},
      {"abc", {key::Home, key::Right, key::Del}, "", "ac", 1},
      {"abc", {key::Del}, "", "", 0},  // Del takes the selection
      {"abc", {key::Backspace}, "", "ab", 2},
      {"abc", {key::Left, key::Left, key::Backspace}, "", "bc", 0},
      {"abc", {key::Home, key::Backspace}, "", "abc", 0},
      {"abc", {key::Home, key::Ins}, "xy", "xyc", 2},   // overwrite
      {"abc", {key::End, key::Ins}, "xy", "abcxy", 5},  // overwrite at the end appends
      {"abc", {key::CtrlY}, "", "", 0},
      {"abc", {CtrlA, CtrlD, CtrlG}, "", "ac", 1},  // the old editors' control keys
      {"abc", {CtrlF, CtrlS, CtrlH}, "", "ac", 1},
      {"abc", {CtrlA, CtrlV}, "z", "zbc", 1},
      {"", {}, "abcdefg", "abcde", 5},          // capacity 5
      {"abcde", {key::Home}, "x", "abcde", 0},  // full: nothing inserted
      {"abcde", {}, "x", "x", 1},               // but the selection makes room
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
    Focused f(12, 5, c.start);
    for (uint16_t k : c.keys) EXPECT_TRUE(f.Send(k));
    f.Type(c.typed);
    EXPECT_EQ(f.line->text(), c.text);
    EXPECT_EQ(f.line->cursor(), c.cursor);
  }
}

TEST(InputLineTest, LeavesDialogKeysAlone) {
  Focused f(12, 5, "abc");
  for (uint16_t k : {key::Enter, key::Tab, key::ShiftTab, key::Esc, key::AltX, key::F1})
    EXPECT_FALSE(f.Send(k)) << k;
  EXPECT_EQ(f.line->text(), "abc");
}

TEST(InputLineTest, FocusSelectsAllAndLeavingClearsIt) {
  Focused f(12, 10, "abc");
  EXPECT_TRUE(f.line->HasSelection());
  EXPECT_EQ(f.line->cursor(), 3u);
  CellBuffer b = f.Draw();
  EXPECT_EQ(b.Text(0), " abc        ");
  EXPECT_EQ(b.Attr(0, 0), color::kInputText);
  EXPECT_EQ(b.Attr(1, 0), color::kInputSelected);
  EXPECT_EQ(b.Attr(3, 0), color::kInputSelected);
  EXPECT_EQ(b.Attr(4, 0), color::kInputText);
  EXPECT_EQ(f.line->CursorPosition(), (Point{4, 0}));

  f.root.SetFocused(false);
  EXPECT_FALSE(f.line->HasSelection());
  EXPECT_EQ(f.line->cursor(), 0u);
  EXPECT_EQ(f.line->CursorPosition(), std::nullopt);
  b = f.Draw();
  EXPECT_EQ(b.Attr(1, 0), color::kInputText);
}

TEST(InputLineTest, ScrollsSidewaysWithMarks) {
  Focused f(6, 10, "");  // room for 4 characters
  f.Type("abcdefgh");
  CellBuffer b = f.Draw();
  EXPECT_EQ(b.Text(0),
            "\x11"
            "efgh ");
  EXPECT_EQ(b.Attr(0, 0), color::kInputArrows);
  EXPECT_EQ(f.line->CursorPosition(), (Point{5, 0}));
  f.Send(key::Home);
  b = f.Draw();
  EXPECT_EQ(b.Text(0), " abcd\x10");
  EXPECT_EQ(b.Attr(5, 0), color::kInputArrows);
  EXPECT_EQ(f.line->CursorPosition(), (Point{1, 0}));
  for (int i = 0; i < 5; ++i) f.Send(key::Right);
  EXPECT_EQ(f.line->first(), 1u);
  EXPECT_EQ(f.Draw().Text(0),
            "\x11"
            "bcde\x10");
}

TEST(InputLineTest, WidthOfCapacityPlusTwoShowsAFullText) {
  Focused f(7, 5, "");
  f.Type("abcde");
  EXPECT_EQ(f.Draw().Text(0), " abcde ");
  EXPECT_EQ(f.line->CursorPosition(), (Point{6, 0}));
}

TEST(InputLineTest, MaskedLineDrawsStarsAndKeepsItsText) {
  Focused f(12, 10, "", true);
  f.Type("Se cret");
  EXPECT_EQ(f.Draw().Text(0), " *******    ");
  std::vector<uint8_t> data(11, 0xEE);
  f.line->GetData(data);
  EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 8), "Se cret");
}

TEST(InputLineTest, DataIsLengthCharactersAndZeros) {
  InputLine line({0, 0, 7, 1}, 5);
  EXPECT_EQ(line.DataSize(), 6u);
  const uint8_t stored[6] = {2, 'h', 'i', 'X', 'Y', 'Z'};  // bytes after the length are stale
  line.SetData(stored);
  EXPECT_EQ(line.text(), "hi");
  uint8_t out[6];
  line.GetData(out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{2, 'h', 'i', 0, 0, 0}));

  const uint8_t damaged[6] = {200, 'a', 'b', 'c', 'd', 'e'};  // length above the capacity
  line.SetData(damaged);
  EXPECT_EQ(line.text(), "abcde");
  line.GetData(out);
  EXPECT_EQ(out[0], 5);
}

}  // namespace
}  // namespace dwx::vision
