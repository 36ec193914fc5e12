// Radio buttons: drawing, keys, hot letters and data.

#include "vision/radio_buttons.h"

#include <gtest/gtest.h>

#include "vision/colors.h"
#include "vision/input_line.h"
#include "vision/keys.h"

namespace dwx::vision {
namespace {

struct Cluster {
  Cluster() : root({0, 0, 20, 3}) {
    root.SetFocused(true);
    line = root.Add<InputLine>(Rect{0, 2, 10, 3}, 8);
    radio = root.Add<RadioButtons>(Rect{0, 0, 9, 2}, std::vector<std::string>{"~Y~es", "~N~o"});
  }
  void Send(uint16_t code) {
    Event e = Event::Key(code);
    root.HandleEvent(e);
  }
  Group root;
  InputLine* line;
  RadioButtons* radio;
};

TEST(RadioButtonsTest, DrawsMarkCursorItemAndHotLetters) {
  Cluster c;
  CellBuffer b(20, 3);
  Canvas canvas(b, {0, 0}, {0, 0, 20, 3});
  c.root.Draw(canvas);
  EXPECT_EQ(b.Text(0, 0, 9), " (\x07) Yes ");
  EXPECT_EQ(b.Text(1, 0, 9), " ( ) No  ");
  EXPECT_EQ(b.Attr(0, 0), color::kClusterCursor);
  EXPECT_EQ(b.Attr(5, 0), color::kClusterShortcut);
  EXPECT_EQ(b.Attr(0, 1), color::kClusterNormal);
  EXPECT_EQ(b.Attr(5, 1), color::kClusterShortcut);
  EXPECT_EQ(c.radio->CursorPosition(), (Point{2, 0}));
  c.line->Focus();
  b = CellBuffer(20, 3);
  c.root.Draw(canvas);
  EXPECT_EQ(b.Attr(0, 0), color::kClusterNormal);
}

TEST(RadioButtonsTest, UpAndDownMoveAndMarkWithWrap) {
  Cluster c;
  c.Send(key::Down);
  EXPECT_EQ(c.radio->value, 1);
  c.Send(key::Down);
  EXPECT_EQ(c.radio->value, 0);
  c.Send(key::Up);
  EXPECT_EQ(c.radio->value, 1);
  c.Send(0x1205);  // Ctrl-E is Up
  EXPECT_EQ(c.radio->value, 0);
  c.radio->cursor = 1;
  c.Send(key::Space);
  EXPECT_EQ(c.radio->value, 1);
}

TEST(RadioButtonsTest, HotLetters) {
  Cluster c;
  c.line->Focus();
  c.Send(KeyForChar('n'));  // plain letter: the input line's
  EXPECT_EQ(c.radio->value, 0);
  EXPECT_EQ(c.line->text(), "n");
  c.Send(key::AltN);  // Alt and the letter: from anywhere
  EXPECT_EQ(c.radio->value, 1);
  EXPECT_EQ(c.root.current(), c.radio);
  c.Send(KeyForChar('y'));  // plain letter while focused
  EXPECT_EQ(c.radio->value, 0);
}

TEST(RadioButtonsTest, DataIsASixteenBitValue) {
  RadioButtons r({0, 0, 9, 2}, {"~Y~es", "~N~o"});
  const uint8_t in[2] = {1, 0};
  r.SetData(in);
  EXPECT_EQ(r.value, 1);
  EXPECT_EQ(r.cursor, 1);
  r.value = 0x0102;
  uint8_t out[2];
  r.GetData(out);
  EXPECT_EQ(out[0], 0x02);
  EXPECT_EQ(out[1], 0x01);
}

}  // namespace
}  // namespace dwx::vision
