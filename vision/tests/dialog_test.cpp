// Focus movement, the default button, Esc and the close icon in a modal dialog.

#include <gtest/gtest.h>

#include "vision/tests/rig.h"

namespace dwx::vision::testing {
namespace {

TEST(DialogTest, TabAndShiftTabFollowInsertionOrderSkipLabelsAndWrap) {
  Rig rig;
  SampleDialog s;
  std::vector<View*> seen;
  auto note = [&](const CellBuffer&) { seen.push_back(s.dialog.current()); };
  rig.term.Then(note);
  for (int i = 0; i < 5; ++i) rig.term.Key(key::Tab).Then(note);
  rig.term.Key(key::ShiftTab).Then(note).Key(key::ShiftTab).Then(note);
  EXPECT_THROW(rig.app.ExecView(s.dialog), ScriptEnded);
  const std::vector<View*> want = {s.first,  s.second, s.radio,  s.ok,
                                   s.cancel, s.first,  s.cancel, s.ok};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(s.dialog.owner(), nullptr);  // removed from the desktop on the way out
}

struct EndCase {
  const char* name;
  std::function<void(SampleDialog&, ScriptedTerminal&)> script;
  uint16_t result;
};

TEST(DialogTest, WaysToEndTheModalRun) {
  const EndCase cases[] = {
      {"Enter on an input line presses the default button",
       [](SampleDialog&, ScriptedTerminal& t) { t.Key(key::Enter); }, cm::Ok},
      {"Enter on the radio buttons presses the default button",
       [](SampleDialog&, ScriptedTerminal& t) {
         t.Keys({key::Tab, key::Tab, key::Enter});
       },
       cm::Ok},
      {"Enter on a focused Cancel presses Cancel",
       [](SampleDialog&, ScriptedTerminal& t) {
         t.Keys({key::ShiftTab, key::Enter});
       },
       cm::Cancel},
      {"Space presses the focused button",
       [](SampleDialog&, ScriptedTerminal& t) {
         t.Keys({key::ShiftTab, key::Space});
       },
       cm::Cancel},
      {"Space without scan code presses it too",
       [](SampleDialog&, ScriptedTerminal& t) {
         t.Keys({key::ShiftTab, 0x0020});
       },
       cm::Cancel},
      {"Alt and the hot letter from an input line",
       [](SampleDialog&, ScriptedTerminal& t) { t.Key(key::AltC); }, cm::Cancel},
      {"Esc cancels", [](SampleDialog&, ScriptedTerminal& t) { t.Key(key::Esc); }, cm::Cancel},
      {"the close icon cancels", [](SampleDialog&, ScriptedTerminal& t) { t.Click(10 + 3, 1 + 2); },
       cm::Cancel},
      {"a click on OK", [](SampleDialog&, ScriptedTerminal& t) { t.Click(10 + 7, 1 + 2 + 8); },
       cm::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    SampleDialog s;
    c.script(s, rig.term);
    EXPECT_EQ(rig.app.ExecView(s.dialog), c.result);
  }
}

TEST(DialogTest, SpaceInAnInputLineIsTextNotAPress) {
  Rig rig;
  SampleDialog s;
  rig.term.Key(key::Space).Key(key::Esc);
  EXPECT_EQ(rig.app.ExecView(s.dialog), cm::Cancel);
  EXPECT_EQ(s.first->text(), " ");
}

TEST(DialogTest, FocusedButtonTakesTheDefaultRoleAndGivesItBack) {
  Rig rig;
  SampleDialog s;
  rig.term.Then([&](const CellBuffer&) {
    EXPECT_TRUE(s.ok->am_default());
    EXPECT_FALSE(s.cancel->am_default());
  });
  rig.term.Key(key::ShiftTab).Then([&](const CellBuffer& b) {
    EXPECT_FALSE(s.ok->am_default());
    EXPECT_TRUE(s.cancel->am_default());
    EXPECT_EQ(b.Attr(10 + 5, 1 + 2 + 8), color::kButtonNormal);    // OK face
    EXPECT_EQ(b.Attr(10 + 20, 1 + 2 + 8), color::kButtonFocused);  // Cancel face
  });
  rig.term.Key(key::Tab).Then([&](const CellBuffer& b) {
    EXPECT_TRUE(s.ok->am_default());
    EXPECT_FALSE(s.cancel->am_default());
    EXPECT_EQ(b.Attr(10 + 5, 1 + 2 + 8), color::kButtonDefault);
    EXPECT_EQ(b.Attr(10 + 20, 1 + 2 + 8), color::kButtonNormal);
  });
  EXPECT_THROW(rig.app.ExecView(s.dialog), ScriptEnded);
}

TEST(DialogTest, FrameTitleCloseIconAndShadow) {
  Rig rig;
  SampleDialog s;  // 40 wide at desktop (10, 2): screen columns 10..49, rows 3..14
  rig.term.Then([](const CellBuffer& b) {
    const std::string bar(11, '\xCD'), rest(15, '\xCD');
    EXPECT_EQ(b.Text(3, 10, 40), "\xC9\xCD[\xFE]" + bar + " Sample " + rest + "\xBB");
    EXPECT_EQ(b.Attr(10, 3), color::kFrameActive);
    EXPECT_EQ(b.Attr(12, 3), color::kCloseIconBrackets);
    EXPECT_EQ(b.Attr(13, 3), color::kCloseIcon);
    EXPECT_EQ(b.Text(14, 10, 1), "\xC8");
    EXPECT_EQ(b.Attr(11, 4), color::kFrameActive);  // interior blanks in the frame colour
    // Shadow: two columns right, one row down; the desktop pattern stays, darkened.
    EXPECT_EQ(b.at(50, 4), (Cell{0xB0, color::kShadow}));
    EXPECT_EQ(b.at(51, 14), (Cell{0xB0, color::kShadow}));
    EXPECT_EQ(b.at(12, 15), (Cell{0xB0, color::kShadow}));
    EXPECT_EQ(b.at(11, 15), (Cell{0xB0, color::kDesktop}));
    EXPECT_EQ(b.at(50, 3), (Cell{0xB0, color::kDesktop}));
  });
  EXPECT_THROW(rig.app.ExecView(s.dialog), ScriptEnded);
  // Not in the desktop and not focused: single lines, no icon, passive colours.
  CellBuffer buf(40, 12);
  Canvas c(buf, {0, 0}, {0, 0, 40, 12});
  s.dialog.Draw(c);
  EXPECT_EQ(buf.Text(0, 0, 5), "\xDA\xC4\xC4\xC4\xC4");
  EXPECT_EQ(buf.Attr(0, 0), color::kFramePassive);
  EXPECT_EQ(buf.Attr(2, 1), color::kLabelNormal);  // the caption is not highlighted
}

TEST(DialogTest, ButtonFaceShadowAndPressedLook) {
  Rig rig;
  SampleDialog s;
  rig.term.Key(key::AltO);
  EXPECT_EQ(rig.app.ExecView(s.dialog), cm::Ok);
  EXPECT_EQ(rig.term.pauses(), 1);  // shown pressed for a moment

  CellBuffer buf(10, 2);
  Canvas c(buf, {0, 0}, {0, 0, 10, 2});
  s.ok->Draw(c);
  EXPECT_EQ(buf.Text(0), "   OK    \xDC");
  EXPECT_EQ(buf.Text(1), "  \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
  EXPECT_EQ(buf.Attr(0, 0), color::kButtonDefault);
  EXPECT_EQ(buf.Attr(3, 0), color::kButtonShortcut);
  EXPECT_EQ(buf.Attr(4, 0), color::kButtonDefault);
  EXPECT_EQ(buf.Attr(9, 0), color::kButtonShadow);
  EXPECT_EQ(buf.Attr(0, 1), color::kButtonShadow);
  s.cancel->Draw(c);
  EXPECT_EQ(buf.Text(0), " Cancel  \xDC");
  EXPECT_EQ(buf.Attr(0, 0), color::kButtonNormal);
}

TEST(DialogTest, LabelHighlightFollowsItsLink) {
  Rig rig;
  Dialog d({0, 0, 30, 8}, "");
  auto* field = d.Add<InputLine>(Rect{2, 2, 12, 3}, 8);
  auto* other = d.Add<InputLine>(Rect{2, 4, 12, 5}, 8);
  auto* caption = d.Add<Label>(Rect{1, 1, 10, 2}, "~F~ield", field);
  other->Focus();
  rig.term.Then([&](const CellBuffer& b) {
    EXPECT_FALSE(caption->highlighted());
    EXPECT_EQ(b.Text(2, 1, 9), " Field   ");
    EXPECT_EQ(b.Attr(2, 2), color::kLabelShortcut);
    EXPECT_EQ(b.Attr(3, 2), color::kLabelNormal);
  });
  rig.term.Key(AltCode('F')).Then([&](const CellBuffer& b) {
    EXPECT_EQ(d.current(), field);
    EXPECT_EQ(b.Attr(3, 2), color::kLabelHighlighted);
  });
  rig.term.Key(key::Tab).Click(3, 2).Then([&](const CellBuffer&) {
    EXPECT_EQ(d.current(), field);  // the click on the caption focused its field
  });
  rig.term.Type("abcdef").Click(6, 5).Then([&](const CellBuffer&) {
    EXPECT_EQ(d.current(), other);  // a click in a line focuses it, cursor where it fell
    EXPECT_EQ(other->cursor(), 0u);
    EXPECT_FALSE(other->HasSelection());
  });
  rig.term.Click(5, 3).Then([&](const CellBuffer& b) {
    EXPECT_EQ(d.current(), field);
    EXPECT_EQ(field->cursor(), 2u);
    EXPECT_EQ(b.cursor, (Point{5, 3}));
  });
  EXPECT_THROW(rig.app.ExecView(d), ScriptEnded);
}

}  // namespace
}  // namespace dwx::vision::testing
