#include "outside/localbbs/prepare.h"

#include <system_error>

#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"
#include "platform/private_file.h"

namespace dwx::localbbs {

namespace fs = std::filesystem;

namespace {

constexpr size_t kPathField = 30;

struct ProgramLink {
  const char* dos_name;
  const char* program;
};

constexpr ProgramLink kLinks[] = {
    {names::kChargen, "chargen"},       {names::kBarter, "barter"},
    {names::kArGrant, "argrant"},       {names::kArRevoke, "arrevoke"},
    {names::kUuencode, "dwx-uuencode"}, {names::kUudecode, "dwx-uudecode"},
};

// A new drop file: made only where nothing is, never through a link.
void WriteNewDropFile(const fs::path& path, const std::string& text) {
  try {
    File file(path, FileKind::kDropFile, File::Mode::CreateNew);
    file.Write(text.data(), text.size());
    file.Close();
  } catch (const IoError& e) {
    throw fs::filesystem_error("cannot write", path,
                               std::error_code(e.err, std::generic_category()));
  }
}

// Whatever has the name (found in any case) is left as it is: what is not a file of its kind is
// refused by the program that reads it, with the line that says what it is.
bool Missing(const fs::path& game_dir, const char* name, FileKind kind) {
  return LookAt(ResolveDosPath(game_dir, name), kind).form == FileForm::kMissing;
}

// DWX.CFG holds the game master's password: only its owner may read a new one.
void WriteConfig(const fs::path& path, const std::array<uint8_t, kConfigSize>& record) {
  try {
    WritePrivateFile(path, record.data(), record.size());
  } catch (const IoError& e) {
    throw fs::filesystem_error("cannot write", path,
                               std::error_code(e.err, std::generic_category()));
  }
}

// Links one program under its DOS name unless a working file of that name is there; a broken
// link is replaced. Reports what it linked, or the program as missing when it is not installed.
void LinkProgram(const fs::path& game_dir, const ProgramLink& link, const fs::path& programs_dir,
                 PrepareReport& report) {
  if (FileExists(game_dir, link.dos_name)) return;
  const fs::path target = programs_dir / link.program;
  std::error_code ec;
  if (!fs::is_regular_file(target, ec)) {
    report.missing.push_back(target.string());
    return;
  }
  const fs::path name = game_dir / link.dos_name;
  if (fs::is_symlink(fs::symlink_status(name, ec))) fs::remove(name, ec);  // a broken link
  fs::create_symlink(target, name, ec);
  if (ec) throw fs::filesystem_error("cannot link", target, name, ec);
  report.linked.push_back(link.dos_name);
}

// The help texts and the program links that the game directory still lacks.
void AddHelpAndLinks(const fs::path& game_dir, const Installation& inst, PrepareReport& report) {
  for (const std::string& name : HelpFileNames()) {
    if (FileExists(game_dir, name)) continue;
    bool found = false;
    for (const fs::path& dir : inst.help_dirs) {
      std::error_code ec;
      if (!fs::is_regular_file(dir / name, ec)) continue;
      fs::copy_file(dir / name, game_dir / name);
      report.copied.push_back(name);
      found = true;
      break;
    }
    if (!found) report.missing.push_back(name);
  }
  for (const ProgramLink& link : kLinks) LinkProgram(game_dir, link, inst.programs_dir, report);
}

}  // namespace

ConfigRecord DemoConfig(const fs::path& game_dir) {
  const std::string dir = game_dir.string();
  const std::string path = dir.size() <= kPathField ? dir : ".";
  ConfigRecord cfg;
  cfg.BbsName = "Dusty Trails BBS";
  cfg.ChainPath = path;
  cfg.GamePath = path;
  cfg.NetworkName = "WildNet";
  cfg.NetworkNode = "1";
  cfg.ArLetter = "R";
  cfg.DataPath = path;
  cfg.UseAr = 1;        // No: there is no BBS user list to change in local play
  cfg.GmPassword = "";  // no built-in password: the sysop sets one with dwxsetup
  return cfg;
}

std::string LocalChainText(const fs::path& game_dir, const std::tm& now) {
  char date[16];
  std::strftime(date, sizeof date, "%m/%d/%y", &now);
  const long seconds = now.tm_hour * 3600L + now.tm_min * 60L + now.tm_sec;
  const std::string dir = game_dir.string() + "/";
  const std::string lines[] = {
      "1",                      // 1 user number
      "SYSOP",                  // 2 handle, in capitals
      "Local Sysop",            // 3 real name
      "",                       // 4 callsign
      "30",                     // 5 age
      "M",                      // 6 sex
      "0",                      // 7 gold
      date,                     // 8 last on
      "80",                     // 9 screen width
      "25",                     // 10 screen lines
      "255",                    // 11 security level
      "1",                      // 12 co-sysop
      "1",                      // 13 sysop
      "1",                      // 14 ANSI
      "0",                      // 15 local
      "    2225.00",            // 16 seconds left
      dir,                      // 17 GFILES directory
      dir,                      // 18 DATA directory
      "LOCAL.LOG",              // 19 sysop log
      "KB",                     // 20 local keyboard
      "0",                      // 21 COM port
      "Dusty Trails BBS",       // 22 system name
      "The Sysop",              // 23 sysop name
      std::to_string(seconds),  // 24 time logged on
      "0",                      // 25 seconds on so far
      "0",                      // 26 uploaded K
      "0",                      // 27 uploads
      "0",                      // 28 downloaded K
      "0",                      // 29 downloads
      "8N1",                    // 30 data bits, parity, stop bits
      "0",                      // 31 port speed
      "1",                      // 32 network node
      "0",                      // 33 fossil
      "0",                      // 34 messages posted
      "0",                      // 35 e-mail sent
      "0",                      // 36 feedback sent
      "0",                      // 37 logons
  };
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

std::vector<std::string> HelpFileNames() {
  std::vector<std::string> help;
  for (int i = 1; i <= names::kHelpTexts; ++i) {
    help.push_back(names::HelpTextName(std::to_string(i)));
  }
  help.push_back(names::kAppendix);
  return help;
}

bool PrepareGameDir(const fs::path& game_dir, const Installation& inst) {
  fs::create_directories(game_dir);
  bool made_config = false;
  if (Missing(game_dir, names::kConfig, FileKind::kConfig)) {
    WriteConfig(game_dir / names::kConfig, EncodeConfig(DemoConfig(game_dir)));
    made_config = true;
  }
  if (Missing(game_dir, names::kChainTxt, FileKind::kDropFile)) {
    const std::time_t t = std::time(nullptr);
    std::tm now{};
    localtime_r(&t, &now);
    WriteNewDropFile(game_dir / names::kChainTxt, LocalChainText(game_dir, now));
  }
  PrepareReport report;
  AddHelpAndLinks(game_dir, inst, report);
  return made_config;
}

PrepareReport PrepareSysopGameDir(const fs::path& game_dir, const Installation& inst) {
  fs::create_directories(game_dir);
  PrepareReport report;
  if (Missing(game_dir, names::kConfig, FileKind::kConfig)) {
    const ConfigRecord cfg = DemoConfig(game_dir);
    WriteConfig(game_dir / names::kConfig, EncodeConfig(cfg));
    report.made_config = true;
    report.config = cfg;
  }
  AddHelpAndLinks(game_dir, inst, report);
  return report;
}

}  // namespace dwx::localbbs
