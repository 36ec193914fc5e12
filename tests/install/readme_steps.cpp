#include "tests/install/readme_steps.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

#include "testing/process_group.h"
#include "testing/run_program.h"
#include "testing/session.h"
#include "testing/tmux_pane.h"

namespace dwx::readme {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

namespace {

// A code block of the README's part For sysops: the section it stands in and its lines,
// unindented.
struct Block {
  std::string section;
  std::string text;
};

std::vector<Block> SysopBlocks(const std::string& readme) {
  std::vector<Block> blocks;
  std::istringstream in(readme);
  std::string line, section, block;
  bool sysop = false, after_blank = true;
  auto close = [&] {
    if (block.empty()) return;
    // Unindented by the block's smallest indentation; blank lines at its end dropped.
    std::istringstream lines(block);
    std::vector<std::string> all;
    size_t indent = std::string::npos;
    for (std::string l; std::getline(lines, l);) {
      all.push_back(l);
      if (l.find_first_not_of(' ') != std::string::npos)
        indent = std::min(indent, l.find_first_not_of(' '));
    }
    while (!all.empty() && all.back().find_first_not_of(' ') == std::string::npos) all.pop_back();
    std::string text;
    for (const std::string& l : all) text += (l.size() > indent ? l.substr(indent) : "") + "\n";
    blocks.push_back({section, text});
    block.clear();
  };
  while (std::getline(in, line)) {
    const size_t indent = line.find_first_not_of(' ');
    if (line.rfind("## ", 0) == 0 || line.rfind("### ", 0) == 0) {
      close();
      if (line.rfind("## ", 0) == 0) sysop = line == "## For sysops";
      section = line.substr(line.find(' ') + 1);
      after_blank = true;
      continue;
    }
    if (!sysop) continue;
    if (indent == std::string::npos) {  // blank: inside a block it may go on
      if (!block.empty()) block += "\n";
      after_blank = true;
      continue;
    }
    if (indent >= 4 && (after_blank || !block.empty()) && line[indent] != '|') {
      block += line + "\n";
    } else {
      close();
    }
    after_blank = false;
  }
  close();
  return blocks;
}

// The README's sections whose commands a sysop runs; the others set up a BBS or tell how things
// work. Each must be there.
const char* const kRunSections[] = {"Installing",
                                    "Making the game directory",
                                    "Setting it up: dwxsetup",
                                    "The network tools in a batch job",
                                    "Leagues",
                                    "The editor",
                                    "The nightly jobs"};

// The passwords the steps give: the game master's (dwxsetup saves it in capitals) and the
// session password of the README's league.
const char* const kGmPassword = "sheriff";
const char* const kSecrets[] = {"SHERIFF", "GulchAndMesa"};

// The BBS's user: a new system user when the test runs as root, else the user running it.
class BbsUser {
 public:
  explicit BbsUser(const fs::path& home) {
    if (geteuid() != 0) {
      Take(getpwuid(geteuid()));
      return;
    }
    if (access("/usr/sbin/useradd", X_OK) != 0 || access("/usr/bin/setpriv", X_OK) != 0) return;
    created_name_ = "dwxsysop" + std::to_string(getpid());
    const std::vector<std::string> add = {"/usr/sbin/useradd", "--system",   "--user-group",
                                          "--no-create-home",  "--home-dir", home.string(),
                                          "--shell",           "/bin/sh",    created_name_};
    // Another test adding a user at the same moment holds the lock of /etc/passwd for a while.
    for (int tries = 0; tries < 20 && !created_; ++tries) {
      created_ = testing::RunProgramIn(add, {}).code == 0;
      if (!created_) testing::PauseMs(250);
    }
    if (created_) Take(getpwnam(created_name_.c_str()));
  }
  ~BbsUser() {
    if (created_) testing::RunProgramIn({"/usr/sbin/userdel", created_name_}, {});
  }
  BbsUser(const BbsUser&) = delete;
  BbsUser& operator=(const BbsUser&) = delete;

  bool ok() const { return !name.empty(); }
  // Running as root, the commands of the BBS's user switch to it.
  bool switches() const { return created_; }

  std::string name, group;
  uid_t uid = 0;
  gid_t gid = 0;

 private:
  void Take(const passwd* pw) {
    if (!pw) return;
    const struct group* gr = getgrgid(pw->pw_gid);
    if (!gr) return;
    name = pw->pw_name;
    group = gr->gr_name;
    uid = pw->pw_uid;
    gid = pw->pw_gid;
  }
  bool created_ = false;
  std::string created_name_;
};

struct Outcome {
  int code = -1;
  std::string out;
};

class Steps {
 public:
  Steps(const fs::path& usr, const fs::path& work, BbsUser& user)
      : usr_(usr), work_(work), system_(work / "system"), home_(work / "home"), user_(user) {}

  // The README's text with its system directories moved under the work directory, the
  // package's under usr, and the user and group bbs made the test's.
  std::string Map(const std::string& text) const {
    std::string out;
    static const std::regex paths(
        "(/srv/|/etc/dustwhistler|/var/spool/|/var/backups/|/var/www/|/usr/share/dustwhistler|"
        "/usr/games/)");
    std::sregex_iterator it(text.begin(), text.end(), paths), end;
    size_t at = 0;
    for (; it != end; ++it) {
      out += text.substr(at, static_cast<size_t>(it->position()) - at);
      const std::string found = it->str();
      if (found.rfind("/usr/", 0) == 0)
        out += usr_.string() + found.substr(4);
      else
        out += system_.string() + found;
      at = static_cast<size_t>(it->position() + it->length());
    }
    out += text.substr(at);
    out = std::regex_replace(out, std::regex("(-[ou] )bbs\\b"), "$1" + user_.name);
    out = std::regex_replace(out, std::regex("-g bbs\\b"), "-g " + user_.group);
    return out;
  }

  // One shell command line, as root or as the BBS's user, in the work directory; stopped with
  // all it started after timeout_ms. login_path: the path of the user's login shell, which
  // searches /usr/games; else the one of root, sudo and cron, which does not.
  Outcome Run(const std::string& command, bool as_root, int timeout_ms = 30000,
              bool login_path = true) {
    const fs::path out = work_ / "step.out";
    fs::remove(out);
    testing::ProcessGroup group(Argv(command, as_root, login_path && !as_root), work_, out);
    Outcome run;
    run.code = group.Wait(timeout_ms);
    run.out = ReadFile(out);
    return run;
  }

  std::vector<std::string> Argv(const std::string& command, bool as_root,
                                bool login_path = true) const {
    std::vector<std::string> argv;
    if (!as_root && user_.switches())
      argv = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user_.uid),
              "--regid=" + std::to_string(user_.gid), "--init-groups"};
    const std::string home = as_root ? "/root" : home_.string();
    for (const std::string& a :
         {std::string("/usr/bin/env"),
          "PATH=" + (login_path ? (usr_ / "games").string() + ":" : std::string()) +
              "/usr/bin:/bin",
          "HOME=" + home, "USER=" + (as_root ? "root" : user_.name),
          "LOGNAME=" + (as_root ? "root" : user_.name), std::string("/bin/sh"), std::string("-c"),
          command})
      argv.push_back(a);
    return argv;
  }

  // dwxsetup on a terminal: the form filled in for Dusty Gulch, saved, and left.
  void FillInSetup(const std::string& command) {
    const std::unique_ptr<testing::TmuxPane> pane = OnTerminal(command);
    testing::TmuxPane& tmux = *pane;
    ASSERT_TRUE(tmux.WaitFor(" F10 Menu ", 20000)) << tmux.Screen();
    tmux.Key("F1");
    ASSERT_TRUE(tmux.WaitFor("CHAIN.TXT Path", 20000)) << tmux.Screen();
    for (const char* text : {"Dusty Gulch", ".", ".", "dustleague", "5", "R", "."}) {
      tmux.Type(text);
      tmux.Key("Enter");
    }
    tmux.Key("Down");
    tmux.Type(kGmPassword);
    tmux.Key("Enter");
    tmux.Key("Enter");
    ASSERT_TRUE(WaitGone(tmux, "CHAIN.TXT Path")) << tmux.Screen();
    tmux.Key("F2");
    ASSERT_TRUE(tmux.WaitFor("File Saved", 20000)) << tmux.Screen();
    tmux.Key("Enter");
    ASSERT_TRUE(WaitGone(tmux, "File Saved")) << tmux.Screen();
    tmux.Key("M-x");
    EXPECT_TRUE(tmux.WaitFor("step ended 0", 20000)) << tmux.Screen();
  }

  // A command of the BBS's user on a terminal of 80 x 25, as the sysop sees it; the pane shows
  // "step ended <code>" when it ends.
  std::unique_ptr<testing::TmuxPane> OnTerminal(const std::string& command) {
    auto tmux = std::make_unique<testing::TmuxPane>();
    EXPECT_EQ(
        tmux->Run({"new-session", "-d", "-s", "dwx", "-x", "80", "-y", "25", "-c", work_.string(),
                   ShellLine(Argv(command + "; echo \"step ended $?\"; sleep 60", false))}),
        0);
    return tmux;
  }

  fs::path system() const { return system_; }
  fs::path home() const { return home_; }

 private:
  // argv as one shell command line.
  static std::string ShellLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
      std::string q = "'";
      for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
      line += (line.empty() ? "" : " ") + q + "'";
    }
    return line;
  }
  static bool WaitGone(testing::TmuxPane& tmux, const std::string& text) {
    for (int waited = 0; waited < 20000; waited += 50) {
      if (tmux.Screen().find(text) == std::string::npos) return true;
      testing::PauseMs(50);
    }
    return false;
  }

  fs::path usr_, work_, system_, home_;
  BbsUser& user_;
};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The files under dir that hold one of the passwords.
std::vector<fs::path> FilesWithSecrets(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    const std::string bytes = ReadFile(entry.path());
    for (const char* secret : kSecrets)
      if (bytes.find(secret) != std::string::npos) {
        found.push_back(entry.path());
        break;
      }
  }
  return found;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The sysop's second day: the door run once as root in the game directory leaves root's
// character file there. The next caller, on the BBS's user, is turned away at once with the
// file, its owner and the mend on the screen, and the BBS sees exit code 77; and a save that
// fails all the same keeps its report on the screen until a key.
void CheckSecondDay(Steps& steps, const fs::path& game) {
  const std::string dir = steps.Map("/srv/dustwhistler");
  const std::string door = steps.Map("/usr/games/dwxdoor");
  Outcome run = steps.Run(
      "cd " + dir + " && rm -f G5.DAT G5.JNL && printf '7\\r\\nTEX\\r\\n' >CHAIN.TXT", false);
  ASSERT_EQ(run.code, 0) << run.out;
  run = steps.Run("cd " + dir + " && printf 5 | " + door + " >/dev/null", true);
  ASSERT_EQ(run.code, 0) << run.out;
  ASSERT_TRUE(fs::exists(game / "G5.DAT"));
  {
    auto tmux = steps.OnTerminal("cd " + dir + " && " + door + " -D CHAIN.TXT");
    EXPECT_TRUE(tmux->WaitFor("step ended 77", 20000)) << tmux->Screen();
    const std::string screen = tmux->Screen();
    // The screen wraps the line at 80 columns.
    std::string joined;
    for (char c : screen)
      if (c != '\n') joined += c;
    EXPECT_NE(joined.find("cannot write " + (game / "G5.DAT").string() + ": it belongs to root"),
              std::string::npos)
        << screen;
    EXPECT_NE(joined.find("chown"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Choice>"), std::string::npos) << screen;
  }
  // Given back, with a journal that no save can go through: the creator's report stays.
  run = steps.Run("cd " + dir + " && chown --reference=. G5.DAT && ln -s /dev/null G5.JNL", true);
  ASSERT_EQ(run.code, 0) << run.out;
  auto tmux = steps.OnTerminal("cd " + dir + " && " + door + " -D CHAIN.TXT");
  ASSERT_TRUE(tmux->WaitFor("Choice>", 20000)) << tmux->Screen();
  tmux->Type("1");
  ASSERT_TRUE(tmux->WaitFor("Choice>", 20000)) << tmux->Screen();  // the creator's menu
  tmux->Type("s");
  ASSERT_TRUE(tmux->WaitFor("[PAUSE]", 20000)) << tmux->Screen();
  EXPECT_NE(tmux->Screen().find("I/O error: cannot open"), std::string::npos) << tmux->Screen();
  testing::PauseMs(300);
  EXPECT_NE(tmux->Screen().find("[PAUSE]"), std::string::npos) << "did not wait";
  tmux->Type("x");
  ASSERT_TRUE(tmux->WaitFor("Quit Back to", 20000)) << tmux->Screen();
  EXPECT_EQ(tmux->Screen().find("I/O error"), std::string::npos) << tmux->Screen();
  tmux->Type("5");
  EXPECT_TRUE(tmux->WaitFor("step ended 0", 20000)) << tmux->Screen();
  EXPECT_NE(ReadFile(game / "DWX.LOG").find("Chargen.exe ended with an I/O error"),
            std::string::npos);
  steps.Run("cd " + dir + " && rm -f G5.JNL CHAIN.TXT", false);
}

}  // namespace

std::string CheckSysopSteps(const fs::path& readme, const fs::path& usr, const fs::path& work) {
  const std::vector<Block> blocks = SysopBlocks(ReadFile(readme));
  for (const char* section : kRunSections) {
    bool there = false;
    for (const Block& b : blocks) there = there || b.section == section;
    EXPECT_TRUE(there) << "no commands in the README's section " << section;
  }
  BbsUser user(work / "home");
  if (!user.ok()) return "no user to run the steps as (useradd or setpriv is missing)";
  // The work directory is the test's; the BBS's user must reach what is made in it.
  fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  testing::Reaper reaper;
  Steps steps(usr, work, user);
  fs::create_directories(steps.home());
  EXPECT_EQ(::chown(steps.home().c_str(), user.uid, user.gid), 0);

  std::string edited;       // the file of the last sudoedit
  std::string reconfigure;  // the command that writes binkd's configuration
  for (const Block& block : blocks) {
    bool run = false;
    for (const char* section : kRunSections) run = run || block.section == section;
    if (!run) continue;
    SCOPED_TRACE(block.section + ":\n" + block.text);
    const std::string text = steps.Map(block.text);
    if (StartsWith(text, "#!")) {  // a script of the BBS's user
      // The tools take only directories that hold a file: the network's mailer made them.
      for (const char* dir : {"srv/net/inbound", "srv/net/outbound"}) {
        fs::create_directories(steps.system() / dir);
        WriteFile(steps.system() / dir / "README", "the network's boxes\n");
        EXPECT_EQ(::chown((steps.system() / dir).c_str(), user.uid, user.gid), 0);
      }
      const fs::path script = work / "job.sh";
      WriteFile(script, text);
      fs::permissions(script, fs::perms::owner_all | fs::perms::others_read |
                                  fs::perms::others_exec | fs::perms::group_read |
                                  fs::perms::group_exec);
      // Run by cron, on cron's path.
      const Outcome job = steps.Run(script.string(), false, 30000, false);
      EXPECT_EQ(job.code, 0) << job.out;
      continue;
    }
    if (std::regex_search(text, std::regex("^[A-Z_]+="))) {  // settings typed into the editor
      EXPECT_FALSE(edited.empty()) << "settings, but no file edited before";
      // The package is not in /usr when it was unpacked into a temporary root.
      const Outcome typed = steps.Run("cat >>'" + edited + "' <<'EOF'\n" + text +
                                          "PROGRAMS=" + (usr / "games").string() + "\nEOF",
                                      true);
      EXPECT_EQ(typed.code, 0) << typed.out;
      continue;
    }
    if (StartsWith(text, "[")) continue;  // a systemd unit: not run in a test
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      line = std::regex_replace(line, std::regex("\\s+# .*$"), "");
      if (line.empty()) continue;
      // Building and installing: the test installed the package itself. Services: not in a test.
      // The BBS's user: the test made one of its own.
      if (std::regex_search(
              line, std::regex("^(\\./make\\.sh|(sudo )?cmake|sudo (apt|systemctl|adduser))")))
        continue;
      std::smatch m;
      if (std::regex_match(line, m, std::regex("sudoedit (\\S+)"))) {
        edited = m[1];
        continue;
      }
      // A crontab line: the command after the five time fields, as its user.
      bool login_path = true;  // cron and sudo search no /usr/games
      if (std::regex_match(line, m, std::regex("([0-9*/,-]+ ){5}(.*)"))) {
        line = m[2];
        login_path = false;
      }
      bool as_root = false;
      if (std::regex_match(line, m, std::regex("sudo -u \\S+ (.*)"))) {
        line = m[1];
        login_path = false;
      } else if (std::regex_match(line, m, std::regex("sudo (.*)"))) {
        line = m[1];
        as_root = true;
      }
      SCOPED_TRACE(line);
      if (line.find("dwxsetup") != std::string::npos) {
        steps.FillInSetup(line);
        continue;
      }
      if (line.find("dwxedit") != std::string::npos) {  // the password, then quit
        const fs::path keys = work / "keys";
        WriteFile(keys, std::string(kGmPassword) + "\rQ");
        EXPECT_EQ(::chown(keys.c_str(), user.uid, user.gid), 0);
        const Outcome edit = steps.Run(line + " <'" + keys.string() + "'", false);
        EXPECT_NE(edit.out.find("Choice>"), std::string::npos) << edit.out;
        continue;
      }
      if (line.find("dwx-league-config") != std::string::npos) reconfigure = line;
      const Outcome step = steps.Run(line, as_root, 30000, login_path);
      // The send job's partner, mesa.example.org, cannot be reached from here: the job says so
      // and fails.
      EXPECT_EQ(step.code, line.find("dwx-league-send") != std::string::npos ? 1 : 0) << step.out;
    }
  }

  // What the steps made, as the README says.
  const fs::path game = steps.system() / "srv/dustwhistler";
  const fs::path spool = steps.system() / "var/spool/dustwhistler-league";
  EXPECT_EQ(ModeOf(game), 0750u);
  EXPECT_EQ(ModeOf(steps.system() / "var/backups/dustwhistler"), 0750u);
  EXPECT_EQ(ModeOf(game / "DWX.CFG"), 0600u);
  EXPECT_EQ(ReadFile(game / "DWX.CFG").substr(146, 7), "SHERIFF");
  EXPECT_EQ(ModeOf(steps.system() / "etc/dustwhistler/league.conf"), 0640u);
  EXPECT_EQ(ModeOf(spool / "binkd.conf"), 0600u);
  EXPECT_TRUE(fs::is_regular_file(game / "net.log"));
  EXPECT_TRUE(fs::is_regular_file(spool / "send.log"));
  EXPECT_NE(ReadFile(spool / "send.log").find("link 7 (21:1/7@dustleague): FAILED: "),
            std::string::npos)
      << ReadFile(spool / "send.log");

  // The nightly jobs: the bulletin, the web page and a backup set, written by the BBS's user.
  EXPECT_TRUE(fs::is_regular_file(steps.system() / "srv/bbs/gfiles/dwxroster.ans"));
  EXPECT_NE(ReadFile(steps.system() / "var/www/html/dustwhistler/riders.html").find("</html>"),
            std::string::npos);
  bool backed_up = false;
  for (const auto& set : fs::directory_iterator(steps.system() / "var/backups/dustwhistler"))
    backed_up = backed_up || fs::is_regular_file(set.path() / "DWX.CFG");
  EXPECT_TRUE(backed_up);

  // No file that holds a password may be read, or written, by others (the backup's too).
  const std::vector<fs::path> secret_files = FilesWithSecrets(steps.system());
  EXPECT_GE(secret_files.size(), 3u);
  for (const fs::path& file : secret_files) EXPECT_EQ(ModeOf(file) & 0007, 0u) << file;

  CheckSecondDay(steps, game);

  // binkd's configuration written again keeps a mode the sysop gave it.
  EXPECT_FALSE(reconfigure.empty());
  if (!reconfigure.empty()) {
    fs::permissions(spool / "binkd.conf",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const Outcome again = steps.Run(reconfigure, false);
    EXPECT_EQ(again.code, 0) << again.out;
    EXPECT_EQ(ModeOf(spool / "binkd.conf"), 0640u);
  }
  return {};
}

}  // namespace dwx::readme
