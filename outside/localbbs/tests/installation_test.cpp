/*
 * Creates two directory layouts in a temporary root and checks what FindInstallation derives from
 * a program path in each. No localbbs file is created, so the path and the directories around it
 * must be enough.
 */
#include "outside/localbbs/installation.h"

#include <gtest/gtest.h>

#include "testing/session.h"

namespace dwx::localbbs {
namespace {

namespace fs = std::filesystem;

TEST(LocalBbsInstallation, InstalledTreeLinksThePrivateProgramsBuildTreeItsOwnDirectory) {
  testing::TempDir root;
  const fs::path installed = root / "usr";
  fs::create_directories(installed / "games");
  fs::create_directories(installed / "lib" / "dustwhistler");
  const Installation inst = FindInstallation(installed / "games" / "localbbs", "/src/help");
  EXPECT_EQ(inst.bin_dir, installed / "games");
  EXPECT_EQ(inst.programs_dir, installed / "lib" / "dustwhistler");
  // None of these help directories exists here: they are candidates, and their order counts in the
  // comparison.
  EXPECT_EQ(inst.help_dirs,
            (std::vector<fs::path>{installed / "games" / "help",
                                   installed / "share" / "dustwhistler" / "help", "/src/help"}));

  // Without a lib/dustwhistler next to bin, the programs are expected beside localbbs.
  const fs::path build = root / "build";
  fs::create_directories(build / "bin");
  const Installation built = FindInstallation(build / "bin" / "localbbs", "/src/help");
  EXPECT_EQ(built.bin_dir, build / "bin");
  EXPECT_EQ(built.programs_dir, build / "bin");
}

}  // namespace
}  // namespace dwx::localbbs
