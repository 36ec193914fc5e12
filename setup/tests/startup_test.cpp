// Start-up: the title, DWX.CFG created or loaded, the application's screen, leaving with Alt-X.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/title_image.h"
#include "platform/exit.h"
#include "setup/setup_application.h"
#include "setup/tests/setup_fixture.h"
#include "testing/scripted_terminal.h"

namespace dwx::testing {
namespace {

// The steps of the script run in order: each check sees the screen and the disk as the steps
// before it left them, and the test body's own checks follow once Run has returned.
TEST(SetupStartupTest, CreatesAZeroFileBeforeTheApplicationShows) {
  SetupRun run;
  // No key comes before this step, so the 187 bytes are on disk before the user has given a
  // command.
  run.term.Then([&](const CellBuffer&) { EXPECT_EQ(run.Config(), std::string(187, '\0')); });
  run.term.Key(key::F1).Then([](const CellBuffer& b) {
    for (const auto& f : kFields) EXPECT_EQ(Shown(b, f.row, f.width), "") << f.name;
    // A zero byte in the record stands for Yes, so a new file shows the mark, byte 0x07, on the
    // first of the two items.
    EXPECT_EQ(b.Text(kFormY + 9, kFormX + 25, 9), " (\x07) Yes ");  // Yes marked
    EXPECT_EQ(b.Text(kFormY + 10, kFormX + 25, 9), " ( ) No  ");
  });
  run.term.Keys({key::Esc, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.Config(), std::string(187, '\0'));
  EXPECT_EQ(run.output, "");  // nothing on standard output
  // It will hold the game master's password.
  EXPECT_EQ(std::filesystem::status(run.dir / "DWX.CFG").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SetupStartupTest, ShowsTheTitleFirst) {
  SetupRun run;
  run.term.Key(key::AltX);
  // The session is built here instead of by run.Run() because the test reads its clock and its
  // screen afterwards; run lends the directory and the terminal.
  Session s(run.dir.path());
  const int64_t start = s.clock.MonotonicMs();
  EXPECT_EQ(RunSetupOn(s.ctx, run.term), 0);
  EXPECT_EQ(s.screen.shown, 1);
  EXPECT_EQ(s.screen.last, TitleImage());
  // The Alt-X is queued from the start, yet the run takes at least a second by the session's
  // clock.
  EXPECT_GE(s.clock.MonotonicMs() - start, 1000);
}

TEST(SetupStartupTest, ExistingFileIsLeftAsItWasByAltX) {
  SetupRun run;
  // 187 bytes of record and 13 more: a longer file is accepted, and the comparison at the end
  // shows that its tail is not cut off.
  const std::string stored = SampleRecord() + std::string("0123456789abc");  // 200 bytes
  run.WriteConfig(stored);
  run.term.Key(key::AltX);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.Config(), stored);
}

TEST(SetupStartupTest, ShortFileIsAReadErrorBeforeTheApplication) {
  SetupRun run;
  // 100 bytes cannot fill a record of 187, and the last check shows that the file is neither
  // padded nor replaced.
  run.WriteConfig(SampleRecord().substr(0, 100));
  run.term.Key(key::AltX);
  EXPECT_EQ(run.Run(), kExitIoError);
  EXPECT_EQ(run.term.remaining(), 1u);  // no event was asked for
  EXPECT_NE(run.output.find("DWX.CFG"), std::string::npos);
  EXPECT_EQ(run.output.substr(run.output.size() - 2), "\r\n");
  EXPECT_EQ(run.Config(), SampleRecord().substr(0, 100));
}

TEST(SetupStartupTest, APipeInItsPlaceIsAReadErrorNeitherWaitedOnNorReplaced) {
  SetupRun run;
  ASSERT_EQ(mkfifo((run.dir / "DWX.CFG").c_str(), 0600), 0);
  run.term.Key(key::AltX);
  EXPECT_EQ(run.Run(), kExitIoError);
  EXPECT_EQ(run.term.remaining(), 1u);
  EXPECT_NE(run.output.find("it is a FIFO, which a configuration file must not be"),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(std::filesystem::is_fifo(run.dir / "DWX.CFG"));
}

TEST(SetupStartupTest, ScreenRows) {
  SetupRun run;
  run.term.Then([](const CellBuffer& b) {
    // 30 blanks, 18 characters of title and 32 blanks fill the 80 columns.
    EXPECT_EQ(b.Text(0), std::string(30, ' ') + "Dustwhistler Setup" + std::string(32, ' '));
    for (int x = 0; x < 80; ++x) EXPECT_EQ(b.Attr(x, 0), 0x20) << x;
    EXPECT_EQ(b.Text(1), "  Init" + std::string(74, ' '));
    EXPECT_EQ(b.Attr(2, 1), 0x74);
    EXPECT_EQ(b.Attr(3, 1), 0x70);
    // A desktop cell clear of any window: the light shade of code page 437, blue on grey.
    EXPECT_EQ(b.at(40, 12), (vision::Cell{0xB0, 0x71}));
    EXPECT_EQ(b.Text(24), " F10 Menu  Alt-X Exit  F1 Setup  F2 Save " + std::string(39, ' '));
    // Column 12 is the l of Alt-X; key names are red here like the menu's letter.
    EXPECT_EQ(b.Attr(12, 24), 0x74);
  });
  run.term.Key(key::AltX);
  EXPECT_EQ(run.Run(), 0);
}

TEST(SetupStartupTest, TitleLineLiesBehindEverything) {
  TempDir dir;
  Session s(dir.path());
  SetupState state{s.ctx};
  ScriptedTerminal term;
  SetupApplication app(term, state);
  const auto& views = app.subviews();
  // Asserted, since the indexing below would run past a shorter list.
  ASSERT_EQ(views.size(), 4u);
  // Later views lie in front of earlier ones. The title line spans the whole screen, but the
  // others cover rows 1 to 24, so row 0 is what remains of it; the menu bar must follow the
  // desktop, as both claim row 1.
  EXPECT_EQ(views[0], app.title_line());
  EXPECT_EQ(views[1], app.desktop());
  EXPECT_EQ(views[2], app.status_line());
  EXPECT_EQ(views[3], app.menu_bar());
  EXPECT_EQ(app.title_line()->bounds(), (vision::Rect{0, 0, 80, 25}));
  EXPECT_EQ(app.menu_bar()->bounds(), (vision::Rect{0, 1, 80, 2}));
  EXPECT_EQ(app.desktop()->bounds(), (vision::Rect{0, 1, 80, 24}));
  EXPECT_EQ(app.status_line()->bounds(), (vision::Rect{0, 24, 80, 25}));
  // It takes no part in events: clicks on the title row and keys pass by.
  term.Click(40, 0).Key(key::AltX);
  // Quit comes from the Alt-X, so the click before it neither ended the run nor held up the key.
  EXPECT_EQ(app.Run(), vision::cm::Quit);
}

TEST(SetupStartupTest, TitleLineFollowsAWiderScreen) {
  SetupRun run;
  run.term.Resize(100, 30).Then([](const CellBuffer& b) {
    // The title stays at column 30 and is not centred anew for 100 columns.
    EXPECT_EQ(b.Text(0, 30, 18), "Dustwhistler Setup");
    EXPECT_EQ(b.Text(0, 80), std::string(20, ' '));
    // The title's colour ends with column 79; the 20 columns gained are blank in 0x70.
    EXPECT_EQ(b.Attr(79, 0), 0x20);
    EXPECT_EQ(b.Attr(80, 0), 0x70);
    EXPECT_EQ(b.Text(1, 0, 7), "  Init ");
    EXPECT_EQ(b.Attr(99, 1), 0x70);
    EXPECT_EQ(b.Text(29, 0, 10), " F10 Menu ");
  });
  run.term.Key(key::F1).Then([](const CellBuffer& b) {
    // The double-line corners, top left and bottom right, 39 columns and 21 rows apart: the form
    // is still 40 by 22.
    EXPECT_EQ(b.Text(kFormY, kFormX, 1), "\xC9");  // the form keeps its place
    EXPECT_EQ(b.Text(kFormY + 21, kFormX + 39, 1), "\xBC");
  });
  run.term.Keys({key::Esc, key::AltX});
  EXPECT_EQ(run.Run(), 0);
}

TEST(SetupStartupTest, MenuItemsRunTheCommands) {
  SetupRun run;
  // Alt-I opens the menu with Setup ready for Enter; from F10, further down, it takes two Downs to
  // reach Save.
  run.term.Key(key::AltI).Key(key::Enter).Then([](const CellBuffer& b) {
    EXPECT_EQ(Focus(b), "BBS Name");  // Setup opened the form
  });
  run.term.Key(key::Esc);
  run.term.Key(key::F10)
      .Key(key::Down)
      .Key(key::Down)
      .Key(key::Enter)
      .Then([](const CellBuffer& b) {
        EXPECT_EQ(b.Text(kFormY + 7, kFormX + 15, 10), "File Saved");
      });
  // Closes the File Saved message, so that the next Alt-I goes to the menu.
  run.term.Key(key::Enter);
  run.term.Key(key::AltI).Key(KeyForChar('x'));
  EXPECT_EQ(run.Run(), 0);
  // Esc dropped the form, so Save wrote the zero record back unchanged.
  EXPECT_EQ(run.Config(), std::string(187, '\0'));
}

}  // namespace
}  // namespace dwx::testing
