#include "common/character_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/exit.h"
#include "testing/session.h"

namespace dwx {
namespace {

using testing::ReadFile;
using testing::Session;
using testing::TempDir;
using testing::WriteFile;

CharacterRecord Character(int16_t user, std::string_view name) {
  CharacterRecord rec;
  MakeDefaultCharacter(rec, user, name);
  rec.CharacterName = std::string(name) + " the Kid";
  return rec;
}

std::string Bytes(const CharacterRecord& rec) {
  const RecordBytes b = EncodeCharacter(rec);
  return std::string(b.begin(), b.end());
}

int16_t UserAt(const std::string& file_bytes, int32_t index) {
  const size_t at = static_cast<size_t>(index) * kRecordSize;
  return static_cast<int16_t>(static_cast<uint8_t>(file_bytes[at]) | (static_cast<uint8_t>(file_bytes[at + 1]) << 8));
}

class CharacterFileTest : public ::testing::Test {
 protected:
  CharacterFileTest() : session(dir.path()) {
    std::filesystem::create_directory(dir / "game");
    cfg.GamePath = "GAME";  // the setup program stores capitals
    cfg.NetworkNode = "123";
    file = dir / "game" / "G123.DAT";
  }

  // Writes a file of records with the given user numbers (0: a free slot).
  void MakeFile(std::initializer_list<int16_t> users) {
    std::string bytes;
    int n = 0;
    for (int16_t u : users) bytes += Bytes(Character(u, "User" + std::to_string(n++)));
    WriteFile(file, bytes);
  }

  CallerLookup Find(int16_t user) { return FindCallerRecord(session.ctx, cfg, user, rec); }

  TempDir dir;
  Session session;
  ConfigRecord cfg;
  std::filesystem::path file;
  CharacterRecord rec;
};

TEST_F(CharacterFileTest, FileName) {
  EXPECT_EQ(CharacterFilePath(session.ctx, cfg), file);
  EXPECT_EQ(CharacterFilePath(session.ctx, cfg, "77"), dir / "game" / "G77.DAT");
  WriteFile(dir / "game" / "g77.dat", "");
  EXPECT_EQ(CharacterFilePath(session.ctx, cfg, "77"), dir / "game" / "g77.dat");
}

TEST_F(CharacterFileTest, MissingFileIsCreatedEmpty) {
  const CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 0);
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(CharacterFileTest, EmptyFile) {
  MakeFile({});
  const CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 0);
}

TEST_F(CharacterFileTest, FoundAtItsPosition) {
  MakeFile({9, 0, 5, 7});
  const CallerLookup lookup = Find(5);
  EXPECT_TRUE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 2);
  EXPECT_EQ(rec.UserNumber, 5);
  EXPECT_EQ(rec.UserName, "User2");
}

TEST_F(CharacterFileTest, NotFoundCountsTheRecordsAndHoldsTheLast) {
  MakeFile({9, 0, 7});
  const CallerLookup lookup = Find(5);
  EXPECT_FALSE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 3);
  EXPECT_EQ(rec.UserNumber, 7);
}

TEST_F(CharacterFileTest, FirstOfTwoRecordsWins) {
  MakeFile({3, 5, 5});
  const CallerLookup lookup = Find(5);
  EXPECT_TRUE(lookup.RecordFound);
  EXPECT_EQ(lookup.RecordIndex, 1);
  EXPECT_EQ(rec.UserName, "User1");

  rec.Cash = 999;
  EXPECT_EQ(SaveCallerRecord(file, lookup, rec), 1);
  const std::string bytes = ReadFile(file);
  EXPECT_EQ(ReadRecord(file, 1).Cash, 999);
  EXPECT_EQ(bytes.substr(2 * kRecordSize), Bytes(Character(5, "User2")));  // the second stays untouched
}

TEST_F(CharacterFileTest, PartialRecordIsAReadError) {
  MakeFile({9, 5});
  std::filesystem::resize_file(file, 2 * kRecordSize - 1);
  for (int16_t user : {int16_t{9}, int16_t{5}, int16_t{1}}) {
    try {
      Find(user);
      ADD_FAILURE() << "no error for user " << user;
    } catch (const IoError& e) {
      EXPECT_EQ(e.op, "read");
    }
  }
  EXPECT_THROW(RecordCount(file), IoError);
}

TEST_F(CharacterFileTest, ReadAndWriteRecords) {
  MakeFile({1, 2, 3});
  EXPECT_EQ(RecordCount(file), 3);
  CharacterRecord second = ReadRecord(file, 1);
  EXPECT_EQ(second.UserNumber, 2);
  EXPECT_THROW(ReadRecord(file, 3), IoError);
  EXPECT_THROW(ReadRecord(file, -1), IoError);

  const std::string before = ReadFile(file);
  second.UserNumber = 0;  // freeing a record rewrites it in place
  WriteRecord(file, 1, second);
  const std::string after = ReadFile(file);
  std::string expected = before;
  expected[kRecordSize] = 0;
  expected[kRecordSize + 1] = 0;
  EXPECT_EQ(after, expected);  // only the number changed
}

TEST_F(CharacterFileTest, NewRecordPlacement) {
  struct Case {
    std::initializer_list<int16_t> users;
    int32_t position;
  };
  const Case cases[] = {
      {{}, 0},
      {{0, 8, 0}, 0},
      {{8, 0, 0}, 1},
      {{8, 9, 10}, 3},
  };
  for (const auto& c : cases) {
    MakeFile(c.users);
    const CallerLookup lookup = Find(5);
    ASSERT_FALSE(lookup.RecordFound);
    const CharacterRecord mine = Character(5, "Newcomer");
    EXPECT_EQ(SaveCallerRecord(file, lookup, mine), c.position);
    const std::string bytes = ReadFile(file);
    EXPECT_EQ(bytes.size(), std::max<size_t>(c.users.size(), c.position + 1) * kRecordSize);
    EXPECT_EQ(bytes.substr(c.position * kRecordSize, kRecordSize), Bytes(mine));
  }
}

TEST_F(CharacterFileTest, ExistingRecordIsWrittenInPlace) {
  MakeFile({0, 8, 5});
  const CallerLookup lookup = Find(5);
  rec.Age = 40;
  EXPECT_EQ(SaveCallerRecord(file, lookup, rec), 2);
  EXPECT_EQ(RecordCount(file), 3);
  EXPECT_EQ(UserAt(ReadFile(file), 0), 0);  // the free slot stays free
  EXPECT_EQ(ReadRecord(file, 2).Age, 40);
}

TEST_F(CharacterFileTest, TwoProcessesSavingAtOnceNeverShareASlot) {
  MakeFile({0, 8, 0});
  constexpr int kSaves = 25;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = fork();
    ASSERT_GE(children[child], 0);
    if (children[child] == 0) {
      close(go[1]);
      char c;
      if (read(go[0], &c, 1) != 0) _exit(3);  // both start when the pipe closes
      int code = 0;
      try {
        for (int i = 0; i < kSaves; ++i) {
          const int16_t user = static_cast<int16_t>(100 * (child + 1) + i);
          SaveCallerRecord(file, CallerLookup{}, Character(user, "Racer"));
        }
      } catch (...) {
        code = 2;
      }
      _exit(code);
    }
  }
  close(go[0]);
  close(go[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string bytes = ReadFile(file);
  ASSERT_EQ(bytes.size() % kRecordSize, 0u);
  const int32_t count = static_cast<int32_t>(bytes.size() / kRecordSize);
  EXPECT_EQ(count, 1 + 2 * kSaves);  // the two free slots were filled, the rest appended
  std::set<int16_t> users;
  for (int32_t i = 0; i < count; ++i) users.insert(UserAt(bytes, i));
  EXPECT_EQ(users.size(), static_cast<size_t>(count));  // no save overwrote another
  EXPECT_TRUE(users.count(8));
}

}  // namespace
}  // namespace dwx
