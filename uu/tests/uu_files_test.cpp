#include "uu/uu_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testing/session.h"

namespace dwx::uucode {
namespace {

// A named pipe or a directory given as input is refused at once instead of waiting for a writer.
TEST(UuFilesTest, InputMustBeARegularFile) {
  dwx::testing::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "G5.UUE").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "G6.UUE");
  for (const char* name : {"G5.UUE", "G6.UUE"}) {
    try {
      InputFile in(dir / name);
      ADD_FAILURE() << name << " opened";
    } catch (const CoderError& e) {
      EXPECT_EQ(e.message, std::string(name) + ": not a regular file");
    }
  }
}

}  // namespace
}  // namespace dwx::uucode
