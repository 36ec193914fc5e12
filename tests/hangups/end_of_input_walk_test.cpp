// The caller's input ending at each prompt in turn: for every prefix of a session that visits
// the program's prompts, the run ends as a hang-up, and the character file holds what was saved
// before that point and nothing else.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creator/creator.h"
#include "door/door.h"
#include "editor/editor.h"
#include "outside/barter/barter.h"
#include "platform/exit.h"
#include "tests/hangups/program_runs.h"
#include "transfer/pack/pack.h"
#include "transfer/unpack/unpack.h"

namespace dwx::hangup_test {
namespace {

// A session in two halves: the character file changes while the keys of save are read, and
// never before or after.
struct Walk {
  const char* program;
  Entry entry;
  std::string before_save, save, after_save;
};

const Walk kWalks[] = {
    {"dwxdoor", RunDoor,
     "3 4"
     "1\r    "
     "99\r "
     "13\r"
     "x 1"
     "2",
     "", "5"},
    {"chargen", RunChargen,
     "xz Mm"
     "a30\r"
     "w120 lbs\r"
     "h5 ft\r"
     "nJane\r"
     "cs9\rq"
     "b1\r1\rq\r"
     "r4",
     "s", ""},
    {"dwxedit", RunDwxedit,
     "SECRET\r"
     "+-N1\r"
     "EWyatt\r",
     "S", "Q"},
    {"dwxedit delete", RunDwxedit, "SECRET\r+", "D", "Q"},
    {"barter", RunBarter, "x WQ\rEQ\rSQ\rG W1", "\r", " Q\rL"},
};

int RunScript(const std::filesystem::path& dir, Entry entry, const std::string& keys,
              size_t* left = nullptr) {
  ProgramRun run(dir, keys);
  const int code = RunGuarded(run.ctx, entry);
  if (left) *left = run.in.Remaining();
  return code;
}

TEST(EndOfInput, AtEveryPromptEndsAsAHangUpKeepingOnlyWhatWasSaved) {
  for (const Walk& w : kWalks) {
    SCOPED_TRACE(w.program);
    const std::string keys = w.before_save + w.save + w.after_save;
    testing::TempDir ref;
    WriteGameDir(ref.path());
    const std::string unsaved = testing::ReadFile(ref / "G1.DAT");
    size_t left = 0;
    ASSERT_EQ(RunScript(ref.path(), w.entry, keys, &left), kExitNormal);
    ASSERT_EQ(left, 0u) << "the whole session is used";
    const std::string saved = testing::ReadFile(ref / "G1.DAT");
    if (!w.save.empty()) {
      ASSERT_NE(saved, unsaved);
    }

    for (size_t cut = 0; cut < keys.size(); ++cut) {
      SCOPED_TRACE("input ends after " + std::to_string(cut) + " keys: \"" + keys.substr(0, cut) +
                   "\"");
      testing::TempDir dir;
      WriteGameDir(dir.path());
      EXPECT_EQ(RunScript(dir.path(), w.entry, keys.substr(0, cut)), kExitHangup);
      const bool save_read = cut >= w.before_save.size() + w.save.size();
      EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), save_read ? saved : unsaved);
      EXPECT_GE(testing::ReadFile(dir / "DWX.CFG").size(), kConfigSize);
    }
  }
}

// The sysop's transfer tools at their one prompt per file.
TEST(EndOfInput, AtTheTransferToolsPromptsEndsAsAHangUp) {
  struct Tool {
    const char* name;
    int (*run)(Context&, const std::vector<std::string>&);
    const char* offered;  // a file in the transfer directory
  };
  const Tool tools[] = {{"dwxpack", RunDwxpack, "x"}, {"dwxunpk", RunDwxunpk, "G2.UUE"}};
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    for (const std::string keys : {"", "?", "n"}) {
      testing::TempDir dir;
      WriteGameDir(dir.path());
      std::filesystem::create_directory(dir / "NET");
      testing::WriteFile(dir / "NET" / t.offered, "");
      const std::string before = testing::ReadFile(dir / "G1.DAT");
      ProgramRun run(dir.path(), keys);
      const int code =
          RunGuarded(run.ctx, [&](Context& c) { return t.run(c, {(dir / "NET").string()}); });
      EXPECT_EQ(code, keys == "n" ? kExitNormal : kExitHangup) << run.out.All();
      EXPECT_EQ(testing::ReadFile(dir / "G1.DAT"), before);
    }
  }
}

}  // namespace
}  // namespace dwx::hangup_test
