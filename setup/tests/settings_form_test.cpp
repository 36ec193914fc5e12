// The "Setup" form: loading, the form's keys, accepting and cancelling, the application's keys
// doing nothing while it is open.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "setup/tests/setup_fixture.h"
#include "testing/scripted_terminal.h"

namespace dwx::testing {
namespace {

// Finds a text field by its exact name. An unknown name aborts the whole test program, and so
// would "Use AR", "OK" and "Cancel", which are not in kFields.
const FieldPlace& Field(std::string_view name) {
  for (const auto& f : kFields)
    if (f.name == name) return f;
  std::abort();
}

// Reads the radio buttons from the screen: character 7 in column 47 marks the chosen one, with Yes
// on row 11 and No on row 12. "none" means that neither is marked.
std::string Marked(const CellBuffer& b) {
  if (b.at(kFormX + 27, kFormY + 9).ch == 0x07) return "Yes";
  if (b.at(kFormX + 27, kFormY + 10).ch == 0x07) return "No";
  return "none";
}

TEST(SettingsFormTest, OpensWithTheRecordAndTheFocusOnBbsName) {
  SetupRun run;
  run.WriteConfig(SampleRecord());
  run.term.Key(key::F1).Then([](const CellBuffer& b) {
    EXPECT_EQ(Focus(b), "BBS Name");
    EXPECT_EQ(Shown(b, Field("BBS Name").row, 32), "Dusty Trail bbs");
    // A line's text begins one column inside the control, so column 23 holds the first letter.
    EXPECT_EQ(b.Attr(kFormX + 3, kFormY + 2), 0x2F);  // selected
    EXPECT_EQ(Shown(b, Field("CHAIN.TXT Path").row, 32), "c:\\wwiv");
    EXPECT_EQ(Shown(b, Field("Dustwhistler Path").row, 32), "c:\\doors\\dwx");
    EXPECT_EQ(Shown(b, Field("Network Name").row, 12), "wildnet");
    EXPECT_EQ(Shown(b, Field("Node").row, 7), "12a");
    EXPECT_EQ(Shown(b, Field("AR").row, 3), "g");
    EXPECT_EQ(Shown(b, Field("Data Path").row, 32), "c:\\wwiv\\data");
    // One star for each of the seven characters of "sheriff".
    EXPECT_EQ(Shown(b, Field("GM Password").row, 32), "*******");
    EXPECT_EQ(b.Attr(kFormX + 3, kFormY + 16), 0x1F);
    // The sample stores UseAr as 1, which the form shows as No; Yes is stored as 0.
    EXPECT_EQ(Marked(b), "No");
    // Frame, title and captions.
    EXPECT_EQ(b.Text(kFormY, kFormX, 5), "\xC9\xCD[\xFE]");
    EXPECT_EQ(b.Text(kFormY, kFormX + 16, 7), " Setup ");
    EXPECT_EQ(b.Text(kFormY + 21, kFormX + 39, 1), "\xBC");
    EXPECT_EQ(b.Text(kFormY + 1, kFormX + 1, 10), " BBS Name ");
    EXPECT_EQ(b.Text(kFormY + 13, kFormX + 1, 38), " Data Directory Path (No Slash On End)");
    EXPECT_EQ(b.Text(kFormY + 8, kFormX + 24, 9), " Use AR? ");
    for (int row : {1, 3, 5, 7, 9, 11, 13, 15}) EXPECT_EQ(b.Attr(kFormX + 2, kFormY + row), 0x7F);
    EXPECT_EQ(b.Text(kFormY + 19, kFormX + 15, 10), "   OK    \xDC");
    // The default button has its own colour while the focus is elsewhere; with the focus it would
    // be 0x2F, which is what Focus looks for.
    EXPECT_EQ(b.Attr(kFormX + 15, kFormY + 19), 0x2B);  // the default button
    EXPECT_EQ(b.Text(kFormY + 19, kFormX + 28, 10), " Cancel  \xDC");
  });
  run.term.Keys({key::Esc, key::AltX});
  EXPECT_EQ(run.Run(), 0);
}

// One row of the focus table: the keys to press and the control, by the name Focus returns, that
// must hold the focus afterwards.
struct KeyCase {
  const char* name;
  std::vector<uint16_t> keys;  // after F1, starting on BBS Name
  const char* focus;
};

// Builds n presses of k followed by the keys in then. n must not be negative, as the cast would
// turn it into a huge size.
std::vector<uint16_t> Repeat(uint16_t k, int n, std::vector<uint16_t> then = {}) {
  std::vector<uint16_t> v(static_cast<size_t>(n), k);
  v.insert(v.end(), then.begin(), then.end());
  return v;
}

TEST(SettingsFormTest, KeysMoveTheFocus) {
  // Counting from BBS Name as 0, the focus order puts Data Path at 6, Use AR at 7, GM Password at
  // 8, OK at 9 and Cancel at 10. Nine Enters therefore reach OK, seven Tabs reach the radio
  // buttons, and one step back from 0 wraps to 10.
  const KeyCase cases[] = {
      {"Enter to the next field", {key::Enter}, "CHAIN.TXT Path"},
      {"Enter from Data Path to Use AR", Repeat(key::Enter, 7), "Use AR"},
      {"Enter from Use AR to GM Password", Repeat(key::Enter, 8), "GM Password"},
      {"Enter from GM Password to OK", Repeat(key::Enter, 9), "OK"},
      {"Down", Repeat(key::Down, 9), "OK"},
      {"Page Down", Repeat(key::PgDn, 9), "OK"},
      {"Up wraps to Cancel", {key::Up}, "Cancel"},
      {"Page Up wraps to Cancel", {key::PgUp}, "Cancel"},
      {"Alt-Space wraps to Cancel", {key::AltSpace}, "Cancel"},
      {"Down on the radio buttons", Repeat(key::Tab, 7, {key::Down}), "GM Password"},
      {"Page Down on the radio buttons", Repeat(key::Tab, 7, {key::PgDn}), "GM Password"},
      {"Up on the radio buttons", Repeat(key::Tab, 7, {key::Up}), "Data Path"},
      {"Page Up on the radio buttons", Repeat(key::Tab, 7, {key::PgUp}), "Data Path"},
      {"Space on OK", Repeat(key::Enter, 9, {key::Space}), "Cancel"},
      {"Right on OK", Repeat(key::Enter, 9, {key::Right}), "Cancel"},
      {"End on OK", Repeat(key::Enter, 9, {key::End}), "Cancel"},
      {"Backspace on OK", Repeat(key::Enter, 9, {key::Backspace}), "GM Password"},
      {"Left on OK", Repeat(key::Enter, 9, {key::Left}), "GM Password"},
      {"Home on OK", Repeat(key::Enter, 9, {key::Home}), "GM Password"},
      {"Space on Cancel wraps", Repeat(key::Enter, 9, {key::Space, key::Space}), "BBS Name"},
      {"Left on Cancel", Repeat(key::Enter, 9, {key::Space, key::Left}), "OK"},
      {"editing keys stay in the line",
       {key::Left, key::Right, key::Home, key::End, key::Backspace, key::Space, key::Del, key::Ins},
       "BBS Name"},
      {"Alt-N goes to the radio buttons", {key::AltN}, "Use AR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupRun run;
    run.WriteConfig(SampleRecord());
    run.term.Key(key::F1);
    for (uint16_t k : c.keys) run.term.Key(k);
    // The check captures c by reference, which holds because Run plays the script within this same
    // pass of the loop.
    run.term.Then([&](const CellBuffer& b) {
      EXPECT_EQ(Focus(b), c.focus);
      EXPECT_EQ(Marked(b), "No");  // moving through the radio buttons marks nothing
    });
    // Esc has to come first: Alt-X does nothing while the form is open.
    run.term.Keys({key::Esc, key::AltX});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(run.term.remaining(), 0u);
  }
}

// The record after a run that ends with Save: what the form left in memory, with Save's capitals.
std::string SavedAfter(const std::string& stored,
                       const std::function<void(ScriptedTerminal&)>& form) {
  SetupRun run;
  run.WriteConfig(stored);
  run.term.Key(key::F1);
  // The callback must leave the form closed. Otherwise F2 and Alt-X would be dropped by the form
  // and the script would end before the program.
  form(run.term);
  run.term.Keys({key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.term.remaining(), 0u);
  return run.Config();
}

TEST(SettingsFormTest, OkStoresTheFieldsPaddedWithZeros) {
  const std::string saved = SavedAfter(SampleRecord(), [](ScriptedTerminal& t) {
    // Typing replaces the whole text because a line is selected when it gets the focus.
    t.Type("Abc").Key(key::Enter);                // BBS Name replaced
    // End removes the selection first, so the two characters are added to "c:\wwiv" and give a
    // length of 9.
    t.Key(key::End).Type("\\x").Key(key::Enter);  // CHAIN.TXT Path appended to
    // Two Enters have led to Dustwhistler Path, at 2 in the focus order; five more reach Use AR at
    // 7.
    for (int i = 0; i < 5; ++i) t.Key(key::Enter);
    t.Key(key::AltY);  // Use AR: Yes
    t.Key(key::Enter).Type("pw").Key(key::Enter);
    t.Key(key::Enter);  // on OK
  });
  ASSERT_EQ(saved.size(), 187u);
  // The literal is split because a hex escape takes in every hex digit that follows, and A, b and
  // c are hex digits.
  std::string want_bbs(
      "\x03"
      "Abc",
      4);
  // Length byte, three letters and 27 zeros fill the field's 31 bytes, so the old name's remains
  // and the stale 'q' at byte 20 are gone.
  want_bbs += std::string(27, '\0');
  EXPECT_EQ(saved.substr(0, 31), want_bbs);
  EXPECT_EQ(saved.substr(31, 10), std::string("\x09"
                                              "C:\\WWIV\\X",
                                              10));
  // The explicit length is needed, since a string built from the bare literal would stop at its
  // first zero.
  EXPECT_EQ(saved.substr(143, 2), std::string("\0\0", 2));
  EXPECT_EQ(saved.substr(145, 3), std::string("\x02"
                                              "PW",
                                              3));
  // The form's data ends at byte 175, so accepting it must not reach these.
  EXPECT_EQ(saved.substr(176), SampleRecord().substr(176));  // reserved bytes kept
  EXPECT_EQ(saved[102], '\0');  // the accepted network name is padded with zeros
}

TEST(SettingsFormTest, CancelEscAndCloseIconLeaveTheRecord) {
  // The yardstick is a run that only opens and cancels the form. SampleRecord itself would not do,
  // because Save still makes capitals in the paths and the password.
  const std::string untouched =
      SavedAfter(SampleRecord(), [](ScriptedTerminal& t) { t.Key(key::Esc); });
  EXPECT_EQ(untouched.substr(1, 15), "Dusty Trail bbs");
  EXPECT_EQ(untouched[102], 'r');  // bytes after a text stay as they were read
  const std::vector<std::function<void(ScriptedTerminal&)>> endings = {
      [](ScriptedTerminal& t) { t.Key(key::Esc); },
      [](ScriptedTerminal& t) { t.Key(key::AltC); },
      [](ScriptedTerminal& t) {
        // Alt-Y has left the focus on Use AR, so three Tabs pass GM Password and OK and stop on
        // Cancel.
        t.Keys({key::Tab, key::Tab, key::Tab, key::Enter});
      },  // on Cancel
      [](ScriptedTerminal& t) { t.Click(kFormX + 3, kFormY); },
      [](ScriptedTerminal& t) { t.Click(kFormX + 30, kFormY + 19); },
  };
  for (size_t i = 0; i < endings.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string saved = SavedAfter(SampleRecord(), [&](ScriptedTerminal& t) {
      // Changes two texts and the radio buttons, so an ending that kept any of them would differ
      // from the untouched record.
      t.Type("Changed").Key(key::Enter).Type("x").Key(key::AltY);
      endings[i](t);
    });
    EXPECT_EQ(saved, untouched);
  }
}

TEST(SettingsFormTest, ApplicationKeysDoNothingWhileOpen) {
  SetupRun run;
  run.WriteConfig(SampleRecord());
  run.term.Key(key::F1).Type("New");
  run.term.Keys({key::F1, key::F2, key::F10, key::AltX}).Then([](const CellBuffer& b) {
    EXPECT_EQ(Focus(b), "BBS Name");  // still the same form, no menu, no notice
    // A form opened anew would show the stored "Dusty Trail bbs" instead of the typed text.
    EXPECT_EQ(Shown(b, kFormY + 2, 32), "New");
    EXPECT_EQ(b.Attr(2, 1), 0x74);  // the menu title is not selected
    EXPECT_NE(b.Text(kFormY + 7, kFormX + 15, 10), "File Saved");
  });
  run.term.Click(kFormX + 3, 24).Click(5, 1);  // status line and menu bar by mouse
  run.term.Then([](const CellBuffer& b) { EXPECT_EQ(Focus(b), "BBS Name"); });
  run.term.Keys({key::Esc, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.term.remaining(), 0u);
  // Equality is enough to rule out a save, which would have turned the sample's small letters in
  // the paths into capitals.
  EXPECT_EQ(run.Config(), SampleRecord());  // F2 did not save
}

TEST(SettingsFormTest, AcceptedButNotSavedIsLostAtExit) {
  SetupRun run;
  run.WriteConfig(SampleRecord());
  // Nine Enters reach OK and the tenth presses it. Alt-X then leaves at once, without a question
  // about the unsaved change.
  run.term.Key(key::F1).Type("Other").Keys(Repeat(key::Enter, 10)).Key(key::AltX);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.Config(), SampleRecord());
}

TEST(SettingsFormTest, FieldsTakeAtMostTheirCapacity) {
  const std::string saved = SavedAfter(std::string(187, '\0'), [](ScriptedTerminal& t) {
    // Three Enters lead to Network Name. Each line keeps the first characters up to its capacity
    // and ignores the rest: 10 of 12 here, then 5 of 7 and 1 of 3.
    t.Keys({key::Enter, key::Enter, key::Enter}).Type("abcdefghijkl");  // Network Name: 10
    t.Key(key::Enter).Type("1234567");                                  // Node: 5
    t.Key(key::Enter).Type("xyz");                                      // AR: 1
    t.Key(key::AltO);
  });
  // The network name keeps its small letters; Save changes only the AR letter, the paths and the
  // password.
  EXPECT_EQ(saved.substr(93, 11), std::string("\x0A"
                                              "abcdefghij",
                                              11));
  EXPECT_EQ(saved.substr(104, 6), std::string("\x05"
                                              "12345",
                                              6));
  // Of "xyz" only the x was taken, and Save made it a capital.
  EXPECT_EQ(saved.substr(110, 2), std::string("\x01"
                                              "X",
                                              2));
}

TEST(SettingsFormTest, PasswordIsTypedMasked) {
  SetupRun run;
  // Eight Enters reach GM Password. The blank in the text is typed into the line and masked like a
  // letter; it does not step to the next control as Space does on a button.
  run.term.Key(key::F1).Keys(Repeat(key::Enter, 8)).Type("Se cret").Then([](const CellBuffer& b) {
    EXPECT_EQ(Focus(b), "GM Password");
    EXPECT_EQ(b.Text(kFormY + 16, kFormX + 2, 10), " *******  ");
  });
  // The first Enter moves to OK and the second accepts the form.
  run.term.Keys({key::Enter, key::Enter, key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  // Length 7 counts the blank, and the text is stored readable, with Save's capitals.
  EXPECT_EQ(run.Config().substr(145, 8), std::string("\x07"
                                                     "SE CRET",
                                                     8));
}

TEST(SettingsFormTest, OverlongStoredTextShowsAndSavesAsItsCapacity) {
  std::string stored(187, '\0');
  // The field holds 30 characters, so a length of 200 would run far into the fields behind it if
  // it were believed.
  stored[0] = static_cast<char>(200);
  for (int i = 1; i <= 30; ++i) stored[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
  stored[31] = 'Z';  // the next field's length byte: 90, also over its capacity
  // Fills bytes 32 to 61, the whole text of CHAIN.TXT Path; byte 62, the next length, stays 0.
  for (int i = 32; i < 62; ++i) stored[static_cast<size_t>(i)] = 'p';
  SetupRun run;
  run.WriteConfig(stored);
  run.term.Key(key::F1).Then([&](const CellBuffer& b) {
    EXPECT_EQ(Shown(b, kFormY + 2, 32), stored.substr(1, 30));
    EXPECT_EQ(Shown(b, kFormY + 4, 32), std::string(30, 'p'));
  });
  // Esc discards the form, so the corrected lengths must come from loading and saving the record
  // and not from accepting the fields.
  run.term.Keys({key::Esc, key::F2, key::Enter, key::AltX});
  EXPECT_EQ(run.Run(), 0);
  const std::string saved = run.Config();
  EXPECT_EQ(static_cast<uint8_t>(saved[0]), 30);
  EXPECT_EQ(saved.substr(1, 30), stored.substr(1, 30));
  EXPECT_EQ(static_cast<uint8_t>(saved[31]), 30);
  // The capitals cover the 30 characters of the shortened text, not the 90 its length byte
  // claimed.
  EXPECT_EQ(saved.substr(32, 30), std::string(30, 'P'));
}

}  // namespace
}  // namespace dwx::testing
