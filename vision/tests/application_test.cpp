// The application: screen layout and colours, the status line ahead of every view, the menu bar,
// the quit command and a change of terminal size.

#include <gtest/gtest.h>

#include "vision/tests/rig.h"

namespace dwx::vision::testing {
namespace {

constexpr uint16_t cmOpen = 100;

// An application with one menu and a status line of three keys; records the commands it gets.
class MenuApp : public Application {
 public:
  explicit MenuApp(Terminal& t) : Application(t) { Build(); }
  void HandleEvent(Event& e) override {
    Application::HandleEvent(e);
    if (e.type == EventType::Command) {
      commands.push_back(e.command);
      e.Clear();
    }
  }
  std::vector<uint16_t> commands;

 protected:
  std::unique_ptr<MenuBar> InitMenuBar(Rect r) override {
    r.by = r.ay + 1;
    return std::make_unique<MenuBar>(
        r, std::vector<Menu>{{"~F~ile",
                              {{"~O~pen", "F3", key::F3, cmOpen, 0},
                               {},
                               {"E~x~it", "Alt-X", key::AltX, cm::Quit, 0}}}});
  }
  std::unique_ptr<StatusLine> InitStatusLine(Rect r) override {
    r.ay = r.by - 1;
    return std::make_unique<StatusLine>(
        r, std::vector<StatusDef>{{0,
                                   0xFFFF,
                                   {{"~F10~ Menu", key::F10, cm::Menu},
                                    {"~Alt-X~ Exit", key::AltX, cm::Quit},
                                    {"~F2~ Open", key::F2, cmOpen}}}});
  }
};

// A dialog that notes every event that reaches it.
class Recorder : public Dialog {
 public:
  Recorder() : Dialog({10, 5, 40, 12}, "R") {}
  void HandleEvent(Event& e) override {
    seen.push_back(e);
    Dialog::HandleEvent(e);
  }
  std::vector<Event> seen;
};

TEST(ApplicationTest, LayoutAndStandardColours) {
  ScriptedTerminal term;
  MenuApp app(term);
  term.Then([](const CellBuffer& b) {
    EXPECT_EQ(b.Text(0), "  File" + std::string(74, ' '));
    EXPECT_EQ(b.Attr(0, 0), color::kMenuNormal);
    EXPECT_EQ(b.Attr(2, 0), color::kMenuShortcut);
    EXPECT_EQ(b.Attr(79, 0), color::kMenuNormal);
    for (int y = 1; y <= 23; ++y) {
      EXPECT_EQ(b.at(0, y), (Cell{0xB0, color::kDesktop}));
      EXPECT_EQ(b.at(79, y), (Cell{0xB0, color::kDesktop}));
    }
    EXPECT_EQ(b.Text(24), " F10 Menu  Alt-X Exit  F2 Open " + std::string(49, ' '));
    EXPECT_EQ(b.Attr(0, 24), color::kMenuNormal);
    EXPECT_EQ(b.Attr(1, 24), color::kMenuShortcut);
    EXPECT_EQ(b.Attr(3, 24), color::kMenuShortcut);
    EXPECT_EQ(b.Attr(4, 24), color::kMenuNormal);
    EXPECT_EQ(b.Attr(11, 24), color::kMenuShortcut);  // "Alt-X"
    EXPECT_FALSE(b.cursor_visible);
  });
  term.Key(key::AltX);
  EXPECT_EQ(app.Run(), cm::Quit);
}

TEST(ApplicationTest, StatusLineTurnsKeysIntoCommandsBeforeTheDialog) {
  ScriptedTerminal term;
  MenuApp app(term);
  Recorder r;
  term.Keys({key::F2, key::AltX, key::F10}).Click(3, 24).Key(key::Esc);
  EXPECT_EQ(app.ExecView(r), cm::Cancel);
  std::vector<uint16_t> keys, commands;
  for (const Event& e : r.seen) {
    if (e.type == EventType::Key) keys.push_back(e.key);
    if (e.type == EventType::Command) commands.push_back(e.command);
  }
  EXPECT_EQ(keys, std::vector<uint16_t>{key::Esc});  // no key of the status line got through
  EXPECT_EQ(commands, (std::vector<uint16_t>{cmOpen, cm::Quit, cm::Menu, cm::Menu, cm::Cancel}));
  EXPECT_TRUE(app.commands.empty());  // nothing reached the application while it was modal
}

TEST(ApplicationTest, StatusLineKeysAndClicksWithoutADialog) {
  ScriptedTerminal term;
  MenuApp app(term);
  term.Key(key::F2).Click(25, 24).Click(60, 24).Click(12, 24);
  EXPECT_EQ(app.Run(), cm::Quit);
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{cmOpen, cmOpen}));
}

TEST(ApplicationTest, PullDownMenu) {
  ScriptedTerminal term;
  MenuApp app(term);
  term.Key(key::AltF).Then([](const CellBuffer& b) {
    EXPECT_EQ(b.Attr(1, 0), color::kMenuSelected);  // the title selected
    EXPECT_EQ(b.Attr(2, 0), color::kMenuSelectedShortcut);
    EXPECT_EQ(b.Text(1, 1, 15), "\xDA" + std::string(13, '\xC4') + "\xBF");
    EXPECT_EQ(b.Text(2, 1, 15), "\xB3 Open     F3 \xB3");
    EXPECT_EQ(b.Attr(2, 2), color::kMenuSelected);
    EXPECT_EQ(b.Attr(3, 2), color::kMenuSelectedShortcut);
    EXPECT_EQ(b.Text(3, 1, 15), "\xC3" + std::string(13, '\xC4') + "\xB4");
    EXPECT_EQ(b.Text(4, 1, 15), "\xB3 Exit  Alt-X \xB3");
    EXPECT_EQ(b.Attr(2, 4), color::kMenuNormal);
    EXPECT_EQ(b.Attr(4, 4), color::kMenuShortcut);
    EXPECT_EQ(b.at(16, 2).attr, color::kShadow);
  });
  term.Key(key::Down).Then([](const CellBuffer& b) {
    EXPECT_EQ(b.Attr(2, 4), color::kMenuSelected);  // over the separator to Exit
  });
  term.Key(key::Up).Key(key::Enter);                        // Open
  term.Key(key::F10).Key(key::Esc);                         // opened and left
  term.Key(key::F10).Key(key::Enter).Key(KeyForChar('o'));  // bar, box, hot letter
  term.Click(2, 0).Click(5, 2);                             // the title, then the item
  term.Key(key::AltF).Click(60, 20);                        // a click elsewhere closes it
  term.Then([](const CellBuffer& b) { EXPECT_EQ(b.at(2, 2).ch, 0xB0); });
  term.Key(key::AltF).Key(key::F2);  // a status key leaves the menu and runs
  term.Key(key::AltF).Key(KeyForChar('x'));
  EXPECT_EQ(app.Run(), cm::Quit);
  EXPECT_EQ(app.commands, (std::vector<uint16_t>{cmOpen, cmOpen, cmOpen, cmOpen}));
}

TEST(ApplicationTest, MenuBarWithoutMenuIgnoresEverything) {
  Rig rig;  // the plain application: an empty menu bar
  rig.term.Key(key::F10).Click(2, 0).Key(AltCode('F')).Then([](const CellBuffer& b) {
    EXPECT_EQ(b.Text(0), std::string(80, ' '));
    EXPECT_EQ(b.at(2, 2).ch, 0xB0);
  });
  rig.term.Key(key::AltX);
  EXPECT_EQ(rig.app.Run(), cm::Quit);
}

TEST(ApplicationTest, BarsFollowTheSizeAndDialogsStay) {
  ScriptedTerminal term;
  MenuApp app(term);
  Recorder r;
  term.Resize(100, 30).Then([&](const CellBuffer& b) {
    EXPECT_EQ(b.width(), 100);
    EXPECT_EQ(b.height(), 30);
    EXPECT_EQ(app.status_line()->bounds(), (Rect{0, 29, 100, 30}));
    EXPECT_EQ(app.menu_bar()->bounds(), (Rect{0, 0, 100, 1}));
    EXPECT_EQ(app.desktop()->bounds(), (Rect{0, 1, 100, 29}));
    EXPECT_EQ(r.bounds(), (Rect{10, 5, 40, 12}));
    EXPECT_EQ(b.Text(29, 0, 10), " F10 Menu ");
    EXPECT_EQ(b.at(99, 28), (Cell{0xB0, color::kDesktop}));
    EXPECT_EQ(b.Text(6, 10, 1), "\xC9");
  });
  term.Key(key::Esc);
  EXPECT_EQ(app.ExecView(r), cm::Cancel);
}

TEST(ApplicationTest, CursorFollowsTheFocusedInputLine) {
  Rig rig;
  SampleDialog s;  // first line at dialog (2, 2), dialog at desktop (10, 2)
  rig.term.Then([](const CellBuffer& b) {
    EXPECT_TRUE(b.cursor_visible);
    EXPECT_EQ(b.cursor, (Point{10 + 2 + 1, 1 + 2 + 2}));
  });
  rig.term.Type("ab").Then([](const CellBuffer& b) {
    EXPECT_EQ(b.cursor, (Point{10 + 2 + 3, 1 + 2 + 2}));
    EXPECT_EQ(b.Text(5, 12, 4), " ab ");
  });
  rig.term.Keys({key::Tab, key::Tab, key::Tab}).Then([](const CellBuffer& b) {
    EXPECT_FALSE(b.cursor_visible);  // on a button
  });
  rig.term.Key(key::Esc);
  EXPECT_EQ(rig.app.ExecView(s.dialog), cm::Cancel);
}

}  // namespace
}  // namespace dwx::vision::testing
