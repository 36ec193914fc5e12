// The lines each program leaves in DWX.LOG for a session: its start and end, the records it
// writes and deletes, its trades, the programs it starts, and the editor's password tries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creator/creator.h"
#include "door/door.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "tests/log/logged_run.h"

namespace dwx::log_test {
namespace {

using Lines = std::vector<std::string>;

// Every case runs one program on scripted keys with the fixed pid 7 and compares the whole log, so
// a line too many, a missing one or a changed order fails. Keys that only look around, such as the
// "+-N1" before the edit in dwxedit, must leave no line.
TEST(ProgramEvents, EachSessionLeavesOneLinePerEvent) {
  struct Case {
    const char* program;
    hangup_test::Entry entry;
    std::string keys;
    // Decides whether user 5 already has a record in G1.DAT. The two chargen cases use the same
    // keys and differ only in this: with a record the save goes to record 2 in place, without one
    // to record 3 as new.
    bool with_caller;
    Lines lines;
  } cases[] = {
      {"dwxdoor",
       RunDoor,
       "3 4"
       "1\r    "
       "99\r "
       "13\r"
       "x 1"
       "2"
       "5",
       true,
       {"dwxdoor[7]: start", "dwxdoor[7] user 5: starting Chargen.exe",
        "dwxdoor[7] user 5: Chargen.exe ended, exit code 0",
        "dwxdoor[7] user 5: starting Barter.exe",
        "dwxdoor[7] user 5: Barter.exe ended, exit code 0",
        "dwxdoor[7] user 5: end: exit code 0 (normal)"}},
      {"chargen",
       RunChargen,
       "nJane\rs",
       true,
       {"chargen[7]: start", "chargen[7] user 5: saved G1.DAT record 2 (user 5), in place",
        "chargen[7] user 5: end: exit code 0 (normal)"}},
      {"chargen",
       RunChargen,
       "nJane\rs",
       false,
       {"chargen[7]: start", "chargen[7] user 5: saved G1.DAT record 3 (user 5), new",
        "chargen[7] user 5: end: exit code 0 (normal)"}},
      {"dwxedit",
       RunDwxedit,
       "SECRET\r+-N1\rEWyatt\rSQ",
       true,
       {"dwxedit[7]: start", "dwxedit[7]: game master password accepted",
        "dwxedit[7]: saved G1.DAT record 1 (user 3), in place",
        "dwxedit[7]: end: exit code 0 (normal)"}},
      {"dwxedit",
       RunDwxedit,
       "SECRET\r+DQ",
       true,
       {"dwxedit[7]: start", "dwxedit[7]: game master password accepted",
        "dwxedit[7]: deleted G1.DAT record 2 (user 5)", "dwxedit[7]: end: exit code 0 (normal)"}},
      {"barter",
       RunBarter,
       "x WQ\rEQ\rSQ\rG W1\r Q\rS1\r Q\rL",
       true,
       {"barter[7]: start",
        "barter[7] user 5: trade: bought Henry .44 Rifle for $40, cash now $160; saved user 5's "
        "record in G1.DAT, in place",
        "barter[7] user 5: trade: sold Henry .44 Rifle from slot 1 for $20, cash now $180; saved "
        "user 5's record in G1.DAT, in place",
        "barter[7] user 5: end: exit code 0 (normal)"}},
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps the log and the changed records of one session out of
    // the next.
    testing::TempDir dir;
    hangup_test::WriteGameDir(dir.path(), c.with_caller);
    const LoggedResult r = RunLogged(dir.path(), c.entry, c.keys, c.program);
    EXPECT_EQ(r.code, kExitNormal) << c.program;
    EXPECT_EQ(r.lines, c.lines) << c.program << " " << c.keys;
  }
}

// What the caller is asked to tell the sysop, the sysop reads in the log.
TEST(ProgramEvents, WhatTheCallerIsToldToReportIsLogged) {
  struct Case {
    const char* missing;
    hangup_test::Entry entry;
    const char* keys;
    std::string line;  // after "<program>[7]: "
    int code;
  } cases[] = {
      {"DWX.CFG", RunDoor, "", "no DWX.CFG in ", kExitNotSetUp},
      {"CHAIN.TXT", RunChargen, "", "no CHAIN.TXT at ./CHAIN.TXT", kExitNoInput},
      {"BARTER.EXE", RunDoor, "2 5", "BARTER.EXE not found in ", kExitNormal},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    hangup_test::WriteGameDir(dir.path());
    std::filesystem::remove(dir / c.missing);
    const LoggedResult r = RunLogged(dir.path(), c.entry, c.keys, "prog");
    EXPECT_EQ(r.code, c.code) << c.missing;
    std::string want = c.line;
    if (want.ends_with(" in ")) want += dir.path().string();
    ASSERT_EQ(r.lines.size(), 3u) << c.missing;
    EXPECT_TRUE(r.lines[1].ends_with(": " + want)) << r.lines[1];
  }
}

// The try is logged; what was typed is not, right or wrong, nor the password itself.
TEST(ProgramEvents, EditorPasswordTriesAreLoggedWithoutTheirText) {
  struct Case {
    std::string keys;
    bool password_set;
    const char* line;
  } cases[] = {
      {"Sesame\r", true, "dwxedit[7]: password try refused: wrong password"},
      {"SECRET\rQ", true, "dwxedit[7]: game master password accepted"},
      {"Sesame\r", false, "dwxedit[7]: password try refused: no game master password is set"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    hangup_test::WriteGameDir(dir.path());
    // To get a game without a password, the config is decoded, its password cleared and the file
    // written back whole before the editor starts.
    if (!c.password_set) {
      const std::string cfg = testing::ReadFile(dir / "DWX.CFG");
      // The span has a fixed size, so the file must hold at least kConfigSize bytes; the cast is
      // needed because ReadFile returns chars.
      ConfigRecord rec = DecodeConfig(std::span<const uint8_t, kConfigSize>(
          reinterpret_cast<const uint8_t*>(cfg.data()), kConfigSize));
      rec.GmPassword.clear();
      const auto bytes = EncodeConfig(rec);
      testing::WriteFile(dir / "DWX.CFG", std::string(bytes.begin(), bytes.end()));
    }
    const LoggedResult r = RunLogged(dir.path(), RunDwxedit, c.keys, "dwxedit");
    // A refused try also ends with exit code 0, so the sessions differ only in their middle line.
    EXPECT_EQ(r.lines,
              (Lines{"dwxedit[7]: start", c.line, "dwxedit[7]: end: exit code 0 (normal)"}))
        << c.keys;
    // The raw file is searched, stamps included, so the text can't hide in a part that the line
    // comparison leaves out.
    const std::string log = testing::ReadFile(dir / "DWX.LOG");
    // The capitals "SESAME" are there to catch typed text that was changed to upper case before it
    // was logged.
    for (const char* secret : {"SECRET", "Sesame", "SESAME"}) {
      EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
  }
}

}  // namespace
}  // namespace dwx::log_test
