#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "outside/userlist/user_list.h"
#include "testing/run_program.h"
#include "testing/session.h"

namespace dwx::userlist {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A user list of users 1..users (record 0 unused) with every record's bytes set to a pattern.
std::string MakeUserList(int users) {
  // User n starts at n * kUserRecordSize, hence one record more than there are users. The pattern
  // repeats only after 251 bytes, so a stray write or a shifted record shows up when lists are
  // compared.
  std::string bytes(static_cast<size_t>((users + 1) * kUserRecordSize), '\0');
  for (size_t i = kUserRecordSize; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// The low byte comes first: bytes 04 80 give 0x8004. The casts to uint8_t keep a byte from 0x80 up
// from being sign-extended into the other half. The list must hold the user's record at least up
// to these two bytes.
uint16_t ArOf(const std::string& list, int user) {
  const size_t at = static_cast<size_t>(user * kUserRecordSize + kArOffset);
  return static_cast<uint16_t>(static_cast<uint8_t>(list[at]) | static_cast<uint8_t>(list[at + 1])
                                                                    << 8);
}

// Three 16-bit values, low byte first, so user 2 becomes 02 00 and user -1 becomes FF FF. Letters
// count from 0 for A.
std::string NumberDatBytes(int16_t user, int16_t letter, int16_t node) {
  std::string b(6, '\0');
  const int16_t values[] = {user, letter, node};
  for (int i = 0; i < 3; ++i) {
    b[2 * i] = static_cast<char>(values[i] & 0xFF);
    b[2 * i + 1] = static_cast<char>((values[i] >> 8) & 0xFF);
  }
  return b;
}

struct StandInRun {
  int code;
  std::string err;
};

StandInRun RunStandIn(const std::filesystem::path& cwd, std::vector<std::string> args,
                      AccessChange change) {
  std::ostringstream err;
  const int code = RunAccessStandIn(cwd, args, change, err);
  return {code, err.str()};
}

TEST(AccessStandIn, GrantSetsAndRevokeClearsOnlyTheUsersLetter) {
  TempDir dir;
  std::filesystem::create_directories(dir / "WWIV/DATA");
  const std::string before = MakeUserList(3);
  WriteFile(dir / "WWIV/DATA/USER.LST", before);
  WriteFile(dir / "NUMBER.DAT", NumberDatBytes(2, 2, 123));  // user 2, letter C

  // The argument differs from the file on disk in case and separators, so this also checks that
  // such a path is resolved.
  auto run = RunStandIn(dir.path(), {"wwiv\\data\\user.lst"}, AccessChange::Grant);
  ASSERT_EQ(run.code, 0) << run.err;
  std::string after = ReadFile(dir / "WWIV/DATA/USER.LST");
  // Letter 2 is bit 2, 1 << 2 = 0x0004; the other bits of the word must stay as the pattern set
  // them.
  EXPECT_EQ(ArOf(after, 2), ArOf(before, 2) | 0x0004);
  std::string expected = before;
  // The two access bytes were checked above, so they are copied over and the comparison covers
  // every other byte of the list.
  expected[2 * kUserRecordSize + kArOffset] = after[2 * kUserRecordSize + kArOffset];
  expected[2 * kUserRecordSize + kArOffset + 1] = after[2 * kUserRecordSize + kArOffset + 1];
  EXPECT_EQ(after, expected);                                // nothing else changed
  EXPECT_TRUE(std::filesystem::exists(dir / "NUMBER.DAT"));  // left for the caller to remove

  // Granting twice keeps the bit; revoking clears it and nothing else.
  ASSERT_EQ(RunStandIn(dir.path(), {"WWIV/DATA/USER.LST"}, AccessChange::Grant).code, 0);
  EXPECT_EQ(ReadFile(dir / "WWIV/DATA/USER.LST"), after);
  ASSERT_EQ(RunStandIn(dir.path(), {"WWIV/DATA/USER.LST"}, AccessChange::Revoke).code, 0);
  EXPECT_EQ(ArOf(ReadFile(dir / "WWIV/DATA/USER.LST"), 2), ArOf(before, 2) & ~0x0004);

  // Letter P is the top bit.
  WriteFile(dir / "NUMBER.DAT", NumberDatBytes(3, 15, 0));
  ASSERT_EQ(RunStandIn(dir.path(), {"WWIV/DATA/USER.LST"}, AccessChange::Grant).code, 0);
  EXPECT_EQ(ArOf(ReadFile(dir / "WWIV/DATA/USER.LST"), 3), ArOf(before, 3) | 0x8000);
}

TEST(AccessStandIn, FailuresAreReportedAndChangeNothing) {
  TempDir dir;
  const std::string list = MakeUserList(3);
  WriteFile(dir / "USER.LST", list);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string number_dat;  // empty: no NUMBER.DAT
  };
  // Several cases sit just past a limit: user 4 in a list of three, letter 16 where 15 is the
  // last, and 3 bytes where NUMBER.DAT needs 6.
  const Case cases[] = {
      {"no argument", {}, NumberDatBytes(1, 0, 0)},
      {"missing list", {"NOWHERE\\USER.LST"}, NumberDatBytes(1, 0, 0)},
      {"missing NUMBER.DAT", {"USER.LST"}, ""},
      {"short NUMBER.DAT", {"USER.LST"}, std::string(3, '\1')},
      {"user beyond the list", {"USER.LST"}, NumberDatBytes(4, 0, 0)},
      {"user 0", {"USER.LST"}, NumberDatBytes(0, 0, 0)},
      {"negative user", {"USER.LST"}, NumberDatBytes(-1, 0, 0)},
      {"letter beyond P", {"USER.LST"}, NumberDatBytes(1, 16, 0)},
  };
  for (const auto& c : cases) {
    // Clears the file of the previous case, or the missing NUMBER.DAT case would find one.
    // Removing a file that is not there is no error.
    std::filesystem::remove(dir / "NUMBER.DAT");
    if (!c.number_dat.empty()) WriteFile(dir / "NUMBER.DAT", c.number_dat);
    for (auto change : {AccessChange::Grant, AccessChange::Revoke}) {
      const auto run = RunStandIn(dir.path(), c.args, change);
      EXPECT_NE(run.code, 0) << c.what;
      EXPECT_FALSE(run.err.empty()) << c.what;
      EXPECT_EQ(ReadFile(dir / "USER.LST"), list) << c.what;
    }
  }
}

TEST(AccessStandIn, PartialLastRecordIsNotAUser) {
  TempDir dir;
  std::string list = MakeUserList(2);
  // The record of user 2 still begins in the file, so a check of its start alone would accept it;
  // the whole record has to fit.
  list.resize(list.size() - 100);  // user 2's record is cut short
  WriteFile(dir / "USER.LST", list);
  WriteFile(dir / "NUMBER.DAT", NumberDatBytes(2, 0, 0));
  EXPECT_NE(RunStandIn(dir.path(), {"USER.LST"}, AccessChange::Grant).code, 0);
  EXPECT_EQ(ReadFile(dir / "USER.LST"), list);
}

// The built programs, as the door's hand-off starts them.
TEST(AccessStandIn, BuiltProgramsChangeTheList) {
  TempDir dir;
  std::string list(3 * kUserRecordSize, '\0');
  WriteFile(dir / "USER.LST", list);
  WriteFile(dir / "NUMBER.DAT", NumberDatBytes(1, 0, 5));
  testing::ProgramOutcome last;
  const auto run = [&](const char* program, const char* arg) {
    last = testing::RunProgramIn({DWX_BIN_DIR "/" + std::string(program), arg}, dir.path());
    return last.code;
  };
  EXPECT_EQ(run("argrant", "user.lst"), 0);
  EXPECT_EQ(ArOf(ReadFile(dir / "USER.LST"), 1), 1);
  EXPECT_EQ(last.out, "");  // the caller's line stays clean
  EXPECT_EQ(run("arrevoke", "USER.LST"), 0);
  EXPECT_EQ(ArOf(ReadFile(dir / "USER.LST"), 1), 0);
  EXPECT_NE(run("argrant", "MISSING.LST"), 0);
  EXPECT_NE(last.err, "");
}

// The user list kept elsewhere through a link is changed where it is; a second name of another
// file, a FIFO or a NUMBER.DAT planted as a link is refused with what it is, and nothing changes.
TEST(AccessStandIn, TheListAndNumberDatAreTakenOnlyAsTheirKindsMayBe) {
  TempDir dir;
  const std::string list = MakeUserList(3);
  WriteFile(dir / "elsewhere.lst", list);
  std::filesystem::create_symlink(dir / "elsewhere.lst", dir / "USER.LST");
  WriteFile(dir / "NUMBER.DAT", NumberDatBytes(2, 2, 0));
  ASSERT_EQ(RunStandIn(dir.path(), {"USER.LST"}, AccessChange::Grant).code, 0);
  EXPECT_EQ(ArOf(ReadFile(dir / "elsewhere.lst"), 2), ArOf(list, 2) | 0x0004);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "USER.LST"));

  struct Case {
    const char* plant;  // what is made: "list-hard", "list-fifo", "number-link"
    std::string says;
  };
  const Case cases[] = {
      {"list-hard", "cannot open " + (dir / "USER.LST").string() +
                        ": it is a hard link (2 names), which a user list must not be"},
      {"list-fifo", "cannot open " + (dir / "USER.LST").string() +
                        ": it is a FIFO, which a user list must not be"},
      {"number-link", "cannot open " + (dir / "NUMBER.DAT").string() +
                          ": it is a symbolic link, which a hand-off file must not be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plant);
    std::filesystem::remove(dir / "USER.LST");
    std::filesystem::remove(dir / "NUMBER.DAT");
    WriteFile(dir / "elsewhere.lst", list);
    WriteFile(dir / "number.dat.real", NumberDatBytes(2, 2, 0));
    if (std::string(c.plant) == "list-hard") {
      std::filesystem::create_hard_link(dir / "elsewhere.lst", dir / "USER.LST");
    } else if (std::string(c.plant) == "list-fifo") {
      ASSERT_EQ(mkfifo((dir / "USER.LST").c_str(), 0600), 0);
    } else {
      WriteFile(dir / "USER.LST", list);
    }
    if (std::string(c.plant) == "number-link") {
      std::filesystem::create_symlink(dir / "number.dat.real", dir / "NUMBER.DAT");
    } else {
      WriteFile(dir / "NUMBER.DAT", NumberDatBytes(2, 2, 0));
    }
    const StandInRun run = RunStandIn(dir.path(), {"USER.LST"}, AccessChange::Grant);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err, "argrant: " + c.says + "\n");
    EXPECT_EQ(ReadFile(dir / "elsewhere.lst"), list);
  }
}

}  // namespace
}  // namespace dwx::userlist
