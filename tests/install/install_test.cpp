// Installs the programs (cmake --install, and the Debian package), makes a game directory with
// the installed localbbs and runs the installed door there for a caller on a pipe; the package's
// sysop follows the README.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/wwiv.h"
#include "testing/child_process.h"
#include "testing/game_config.h"
#include "testing/screens.h"
#include "testing/session.h"
#include "tests/install/readme_steps.h"

namespace dwx {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Outcome {
  int code = -1;
  std::string out;  // standard output and standard error
};

// Runs argv[0] in dir with input on standard input, without a controlling terminal. The input's
// file is this run's own: tests side by side share a directory.
Outcome RunProgram(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::string& input = {}) {
  static int runs = 0;
  const fs::path keys = dir / (".keys." + std::to_string(getpid()) + "." + std::to_string(++runs));
  WriteFile(keys, input);
  testing::ChildProcess::Options options;
  options.dir = dir;
  options.group = testing::ChildProcess::Group::kSession;
  options.in = testing::Stdio::File(keys, O_RDONLY);
  options.out = testing::Stdio::Pipe();
  options.err = testing::Stdio::Child(1);
  testing::ChildProcess child(argv, options);
  Outcome run;
  if (!child.started()) return run;
  while (testing::ChildProcess::ReadSome(child.out(), run.out, -1)) {
  }
  run.code = child.Wait();
  fs::remove(keys);
  return run;
}

Outcome Shell(const std::string& command) {
  return RunProgram({"/bin/sh", "-c", command + " 2>&1"}, fs::current_path());
}

// A shell command run in the background, its output into a file, while the test goes on. A test
// that ends early stops it with all it started.
class Background {
 public:
  Background(const std::string& command, fs::path log) : log_(std::move(log)) {
    testing::ChildProcess::Options options;
    options.group = testing::ChildProcess::Group::kSession;
    shell_ =
        testing::ChildProcess({"/bin/sh", "-c", command + " >" + log_.string() + " 2>&1"}, options);
  }

  Outcome Wait() {
    Outcome run;
    if (shell_.started()) run.code = shell_.Wait();
    run.out = ReadFile(log_);
    return run;
  }

 private:
  fs::path log_;
  testing::ChildProcess shell_;
};

// The commands, in games/; the programs that only the door and the tools start, in
// lib/dustwhistler/, are the link targets below.
const char* const kCommands[] = {"dwxdoor",  "dwxedit", "dwxsetup", "dwxroster", "dwxbackup",
                                 "dwxcheck", "dwxpack", "dwxunpk",  "localbbs"};

const std::pair<const char*, const char*> kLinks[] = {
    {"CHARGEN.EXE", "chargen"},       {"BARTER.EXE", "barter"},
    {"ARGRANT.EXE", "argrant"},       {"ARREVOKE.EXE", "arrevoke"},
    {"UUENCODE.COM", "dwx-uuencode"}, {"UUDECODE.COM", "dwx-uudecode"},
};

const char* const kHelpTexts[] = {"dwx1.txt", "dwx2.txt",  "dwx3.txt",  "dwx4.txt",
                                  "dwx5.txt", "dwx6.txt",  "dwx7.txt",  "dwx8.txt",
                                  "dwx9.txt", "dwx10.txt", "dwx11.txt", "appendix.txt"};

// The settings a sysop gives with dwxsetup: everything in the game directory, no access letters.
void FillConfig(const fs::path& game) {
  ConfigRecord cfg;
  cfg.BbsName = "Install BBS";
  cfg.ChainPath = ".";
  cfg.GamePath = ".";
  cfg.NetworkName = "WildNet";
  cfg.NetworkNode = "1";
  cfg.ArLetter = "R";
  cfg.DataPath = ".";
  cfg.UseAr = 1;
  testing::WriteConfigFile(game, cfg);
}

// Every command a sysop runs, the league's scripts too, has a manual page; every file of the
// package a page names is installed.
void CheckManualPages(const fs::path& prefix) {
  std::vector<fs::path> commands;
  for (const fs::path& dir : {prefix / "games", prefix / "share/dustwhistler/league"})
    for (const auto& entry : fs::directory_iterator(dir))
      if (access(entry.path().c_str(), X_OK) == 0) commands.push_back(entry.path());
  EXPECT_EQ(commands.size(), std::size(kCommands) + 5);
  for (const fs::path& command : commands) {
    const std::string name = command.filename().string();
    EXPECT_TRUE(fs::exists(prefix / "share/man/man6" / (name + ".6.gz")) ||
                fs::exists(prefix / "share/man/man8" / (name + ".8.gz")))
        << "no manual page for " << command;
  }
  // The package's own pages only: under /usr the other packages' pages are there too.
  for (const auto& source : fs::directory_iterator(fs::path(DWX_SOURCE_DIR) / "man")) {
    const fs::path page = prefix / "share/man" /
                          ("man" + source.path().extension().string().substr(1)) /
                          (source.path().filename().string() + ".gz");
    EXPECT_TRUE(fs::exists(page)) << page;
    const Outcome text = Shell("zcat '" + page.string() + "'");
    const std::string roff = std::regex_replace(text.out, std::regex("\\\\-"), "-");
    const std::regex named("/usr/(share/[A-Za-z0-9_./-]*[A-Za-z0-9_])");
    for (std::sregex_iterator it(roff.begin(), roff.end(), named), end; it != end; ++it)
      EXPECT_TRUE(fs::exists(prefix / (*it)[1].str())) << page << " names " << it->str();
  }
}

// The files of an installed prefix, a game directory made by its localbbs, and its door played.
void CheckInstalled(const fs::path& prefix, const fs::path& work) {
  const fs::path bin = prefix / "games";
  const fs::path private_dir = prefix / "lib/dustwhistler";
  for (const char* program : kCommands)
    EXPECT_EQ(access((bin / program).c_str(), X_OK), 0) << program;
  for (const auto& [dos_name, program] : kLinks) {
    EXPECT_EQ(access((private_dir / program).c_str(), X_OK), 0) << program;
    EXPECT_FALSE(fs::exists(bin / program)) << program;
  }
  for (const char* text : kHelpTexts)
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/dustwhistler/help" / text)) << text;
  for (const char* page : {"man6/dwxdoor.6.gz", "man6/barter.6.gz", "man8/dwxsetup.8.gz"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/man" / page)) << page;
  // The copyright file grants the licence of LICENSE, word for word.
  const std::string copyright = ReadFile(prefix / "share/doc/dustwhistler/copyright");
  EXPECT_NE(copyright.find("License: Expat"), std::string::npos) << copyright;
  const std::string licence = ReadFile(DWX_SOURCE_DIR "/LICENSE");
  ASSERT_NE(licence.find("Permission is hereby granted"), std::string::npos);
  for (size_t at = licence.find("Permission"), end = 0; at < licence.size(); at = end + 1) {
    end = std::min(licence.find('\n', at), licence.size());
    const std::string line = licence.substr(at, end - at);
    if (!line.empty()) {
      EXPECT_NE(copyright.find(" " + line + "\n"), std::string::npos) << line;
    }
  }
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/dustwhistler/changelog.gz"));
  EXPECT_TRUE(fs::is_regular_file(prefix / "share/doc/dustwhistler/README.md.gz"));
  CheckManualPages(prefix);

  const fs::path game = work / "game";
  const Outcome made = RunProgram({(bin / "localbbs").string(), "--prepare", game.string()}, work);
  ASSERT_EQ(made.code, 0) << made.out;
  const std::string made_config = ReadFile(game / "DWX.CFG");
  ASSERT_EQ(made_config.size(), kConfigSize);
  std::array<uint8_t, kConfigSize> raw{};
  std::copy(made_config.begin(), made_config.end(), raw.begin());
  const std::string expect_path = game.string().size() <= 30 ? game.string() : ".";
  EXPECT_EQ(DecodeConfig(raw).GamePath, expect_path);
  EXPECT_EQ(DecodeConfig(raw).ChainPath, expect_path);
  EXPECT_FALSE(fs::exists(game / "CHAIN.TXT"));
  for (const auto& [dos_name, program] : kLinks)
    EXPECT_EQ(fs::read_symlink(game / dos_name), private_dir / program) << dos_name;
  for (const char* text : kHelpTexts)
    EXPECT_EQ(ReadFile(game / text), ReadFile(prefix / "share/dustwhistler/help" / text)) << text;

  const Outcome again = RunProgram({(bin / "localbbs").string(), "--prepare", game.string()}, work);
  EXPECT_EQ(again.code, 0);
  EXPECT_NE(again.out.find("nothing changed"), std::string::npos) << again.out;
  EXPECT_EQ(ReadFile(game / "DWX.CFG"), made_config);

  // The game plays at once with the settings made. The BBS writes its drop file; the caller has
  // no character yet, views the default one (three pages) and quits.
  WriteFile(game / "CHAIN.TXT", "7\nSOMEBODY\nSomebody\n");
  EXPECT_NE(RunProgram({(bin / "dwxdoor").string()}, game, "5")
                .out.find(testing::Loading("Dusty Trails BBS")),
            std::string::npos);
  FillConfig(game);
  const std::string keys = "3   5";
  const Outcome door = RunProgram({(bin / "dwxdoor").string()}, game, keys);
  EXPECT_EQ(door.code, 0) << door.out;
  EXPECT_NE(door.out.find("^C1Dustwhistler On Line Role Playing Adventure"_w), std::string::npos);
  EXPECT_NE(door.out.find("^C23: ^C3View your Character"_w), std::string::npos);
  EXPECT_NE(door.out.find("SOMEBODY"), std::string::npos);
  EXPECT_NE(door.out.find(testing::Loading("Install BBS")), std::string::npos);

  // Through the relay the caller gets ANSI colours and never a colour code.
  const Outcome relayed =
      RunProgram({(bin / "localbbs").string(), "--relay", game.string()}, work, keys);
  EXPECT_EQ(relayed.code, 0) << relayed.out;
  EXPECT_NE(relayed.out.find("Dustwhistler On Line Role Playing Adventure"), std::string::npos);
  EXPECT_NE(relayed.out.find("\x1b["), std::string::npos);
  EXPECT_EQ(relayed.out.find('\x03'), std::string::npos);
}

TEST(Install, CmakeInstallGivesAWorkingPrefix) {
  TempDir tmp;
  const fs::path prefix = tmp / "prefix";
  const Outcome install =
      Shell(std::string(DWX_CMAKE) + " --install " DWX_BUILD_DIR " --prefix " + prefix.string());
  ASSERT_EQ(install.code, 0) << install.out;
  // The maker takes the installed help texts, not those of the source tree.
  WriteFile(prefix / "share/dustwhistler/help/dwx1.txt", "the installed copy\r\n");
  CheckInstalled(prefix, tmp.path());
  EXPECT_EQ(ReadFile(tmp / "game/dwx1.txt"), "the installed copy\r\n");
}

// The libraries the programs link, as dpkg-shlibdeps finds them.
const char* const kDepends[] = {"libc6", "libgcc-s1", "libncursesw6", "libstdc++6", "libtinfo6"};

// Builds the Debian package into dir with cpack and the given options; the package's path.
fs::path BuildPackage(const fs::path& dir, const std::string& options = {}) {
  const Outcome pack = Shell(std::string("cd " DWX_BUILD_DIR " && ") + DWX_CPACK + " -G DEB -B " +
                             dir.string() + options);
  EXPECT_EQ(pack.code, 0) << pack.out;
  fs::path deb;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".deb") deb = entry.path();
  EXPECT_FALSE(deb.empty()) << pack.out;
  EXPECT_EQ(deb.filename().string().rfind("dustwhistler_", 0), 0u) << deb;
  return deb;
}

// The package as built, with its dependencies found by dpkg-shlibdeps: exactly the libraries above.
TEST(Install, DebianPackageDependsOnTheLibrariesItLinks) {
  if (!testing::Installed("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing";
  TempDir tmp;
  const fs::path deb = BuildPackage(tmp.path());
  ASSERT_FALSE(deb.empty());
  const Outcome info = Shell("dpkg-deb -f " + deb.string() + " Package Architecture Depends");
  EXPECT_NE(info.out.find("Package: dustwhistler\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Architecture: " DWX_DEB_ARCH "\n"), std::string::npos) << info.out;
  const std::string depends = info.out.substr(std::min(info.out.find("Depends:"), info.out.size()));
  std::string names;  // the package names of Depends, without versions
  for (size_t at = depends.find(' '); at != std::string::npos && at + 1 < depends.size();) {
    const size_t end = depends.find_first_of(" ,\n", at + 1);
    names += (names.empty() ? "" : " ") + depends.substr(at + 1, end - at - 1);
    at = depends.find(", ", end);
    if (at != std::string::npos) ++at;
  }
  std::string expected;
  for (const char* name : kDepends) expected += (expected.empty() ? "" : " ") + std::string(name);
#if DWX_GCC_SANITIZED
  // GCC links the sanitizers' runtimes dynamically, so the package of such a build needs them too
  // (clang links them in statically).
  for (const char* runtime : {"libasan[0-9]+", "libubsan[0-9]+"}) {
    const std::regex name(std::string("(^| )") + runtime + "(?= |$)");
    EXPECT_TRUE(std::regex_search(names, name)) << info.out;
    names = std::regex_replace(names, name, "");
  }
  if (names.starts_with(' ')) names.erase(0, 1);
#endif
  EXPECT_EQ(names, expected) << info.out;
}

// The README's steps for sysops, run on the installed package.
void CheckReadme(const fs::path& usr, const fs::path& work) {
  fs::create_directories(work);
  // The BBS's user must reach the package's temporary root and the work directory beside it.
  fs::permissions(work.parent_path(), fs::perms::group_exec | fs::perms::others_exec,
                  fs::perm_options::add);
  const std::string why = readme::CheckSysopSteps(DWX_SOURCE_DIR "/README.md", usr, work);
  if (!why.empty()) std::printf("[  SKIPPED ] the README's steps: %s\n", why.c_str());
}

// The package is tried out and checked by lintian built with those dependencies given, without
// the five seconds dpkg-shlibdeps takes (the test above checks them): so the two run side by side.
TEST(Install, DebianPackageInstallsRunsAndRemoves) {
  if (!testing::Installed("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing";
  TempDir tmp;
  std::string depends;
  for (const char* name : kDepends) depends += (depends.empty() ? "" : ", ") + std::string(name);
  const fs::path deb = BuildPackage(
      tmp.path(),
      " -D CPACK_DEBIAN_PACKAGE_SHLIBDEPS=OFF -D 'CPACK_DEBIAN_PACKAGE_DEPENDS=" + depends + "'");
  ASSERT_FALSE(deb.empty());
  // Debian's rules: no error and no warning (scripts/install-deps.sh installs lintian). It checks
  // while the package is tried out. Its spelling check of the programs' strings, a fifth of its
  // time, is left out: the one tag it gives is never more than information.
  ASSERT_TRUE(testing::Installed("lintian")) << "lintian is missing";
  Background lintian(
      "lintian --fail-on error,warning --dont-check-part binaries/spelling " + deb.string(),
      tmp / "lintian.log");

  const char* ci = std::getenv("CI");
  if (geteuid() == 0 && ci && std::string(ci) == "true") {
    const Outcome installed = Shell("dpkg -i " + deb.string());
    ASSERT_EQ(installed.code, 0) << installed.out;
    CheckInstalled("/usr", tmp.path());
    CheckReadme("/usr", tmp / "readme");
    const Outcome removed = Shell("dpkg -r dustwhistler");
    EXPECT_EQ(removed.code, 0) << removed.out;
    for (const char* program : kCommands)
      EXPECT_FALSE(fs::exists(fs::path("/usr/games") / program)) << program;
    EXPECT_FALSE(fs::exists("/usr/lib/dustwhistler"));
    EXPECT_FALSE(fs::exists("/usr/share/dustwhistler"));
    EXPECT_FALSE(fs::exists("/usr/share/man/man6/dwxdoor.6.gz"));
  } else {
    const fs::path root = tmp / "root";
    const Outcome unpacked = Shell("dpkg-deb -x " + deb.string() + " " + root.string());
    ASSERT_EQ(unpacked.code, 0) << unpacked.out;
    CheckInstalled(root / "usr", tmp.path());
    CheckReadme(root / "usr", tmp / "readme");
  }
  const Outcome lint = lintian.Wait();
  EXPECT_EQ(lint.code, 0) << lint.out;
}

// Another install holding the package manager's lock: the install script waits for it and goes
// on, rather than failing at once. apt-get and dpkg-query are stand-ins that tell a package
// missing and the lists' lock held twice.
TEST(Install, TheInstallScriptWaitsForThePackageManagersLock) {
  if (geteuid() != 0) GTEST_SKIP() << "the script asks sudo when not root";
  TempDir dir;
  const fs::path bin = dir / "bin";
  fs::create_directories(bin);
  WriteFile(bin / "dpkg-query", "#!/bin/sh\n[ \"$3\" != cmake ] && echo 'install ok installed'\n");
  WriteFile(bin / "apt-get",
            "#!/bin/sh\n"
            "echo \"$*\" >>\"$CALLS\"\n"
            "case \"$*\" in *update*) [ $(grep -c update \"$CALLS\") -gt 2 ] && exit 0\n"
            "  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 7 "
            "(apt-get)' >&2; exit 100 ;; esac\n");
  fs::permissions(bin / "dpkg-query", fs::perms::owner_all);
  fs::permissions(bin / "apt-get", fs::perms::owner_all);
  const Outcome run =
      Shell("CALLS='" + (dir / "calls").string() + "' APT_LOCK_PAUSE=0 PATH='" + bin.string() +
            ":/usr/bin:/bin' " DWX_SOURCE_DIR "/scripts/install-deps.sh");
  EXPECT_EQ(run.code, 0) << run.out;
  const std::string calls = ReadFile(dir / "calls");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << run.out;
  EXPECT_NE(run.out.find("Installing: cmake\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("install-deps: waiting for the package manager (another install is "
                         "running)\n"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(calls.ends_with("-o DPkg::Lock::Timeout=1800 install -y -qq cmake\n")) << calls;
  // Any other failure fails at once.
  WriteFile(bin / "apt-get", "#!/bin/sh\necho 'E: Unable to locate package cmake' >&2; exit 100\n");
  const Outcome failed = Shell("APT_LOCK_PAUSE=0 PATH='" + bin.string() +
                               ":/usr/bin:/bin' " DWX_SOURCE_DIR "/scripts/install-deps.sh");
  EXPECT_EQ(failed.code, 100) << failed.out;
  EXPECT_EQ(failed.out.find("waiting"), std::string::npos) << failed.out;
}

}  // namespace
}  // namespace dwx
