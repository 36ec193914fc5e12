#include "backup/backup.h"

#include <system_error>

#include "backup/file_copy.h"
#include "platform/dir_lock.h"
#include "platform/dosname.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "platform/running_programs.h"
#include "platform/show_controls.h"
#include "platform/temporaries.h"
#include "platform/usage.h"
#include "store/store.h"

namespace dwx {

const SysopCommand kBackupCommand = {
    "dwxbackup",
    "Usage: dwxbackup DIR\n"
    "       dwxbackup --restore DIR\n"
    "Copies the game's data, DWX.CFG and every G*.DAT, into DIR as one set while nodes play.\n"
    "Run it in the game directory, where DWX.CFG is.\n"
    "  --restore        puts the set in DIR back; refused while a program of the game runs\n"
    "  --help, --version\n",
};

namespace {

// The programs of the game, under their own names and the DOS names of their links.
const std::vector<std::string_view> kGamePrograms = {
    "dwxdoor",       "chargen",      "dwxedit",       "dwxsetup",       "dwxpack",
    "dwxunpk",       "barter",       "argrant",       "arrevoke",       "dwx-uuencode",
    "dwx-uudecode",  "localbbs",     "dwxroster",     "dwxbackup",      "dwxcheck",
    names::kChargen, names::kBarter, names::kArGrant, names::kArRevoke, names::kUuencode,
    names::kUudecode};
const std::vector<std::string_view> kGameFiles = {names::kCharacterFiles, names::kJournalFiles,
                                                  names::kConfig};

struct Item {
  std::filesystem::path from, to, temporary;
  bool character_file;
  bool private_file = false;  // DWX.CFG, with the GM password: its owner's only
};

void Tell(SysopRun& run, const std::string& line) {
  SayLine(run, line);
  run.log.Write(line);
}

// Copies every item into its temporary, then gives each its name: the set in the target changes
// only when every copy is complete and synced.
void CopySet(SysopRun& run, std::vector<Item>& items, const std::filesystem::path& target,
             const char* done) {
  std::vector<std::string> lines;
  try {
    for (Item& item : items) {
      const std::string name = item.to.filename().string();
      // DWX.CFG holds the GM password: its copy is its owner's only.
      File out = CreateTemporaryBeside(item.to, item.temporary, item.private_file);
      if (item.character_file) {
        const int64_t records = CopyCharacterFile(item.from, out);
        lines.push_back(std::string(done) + " " + ShowControls(name) + ": " +
                        std::to_string(records) + (records == 1 ? " record." : " records."));
      } else {
        CopyPlainFile(item.from, out);
        lines.push_back(std::string(done) + " " + ShowControls(name) + ".");
      }
    }
    for (const Item& item : items) RenameFile(item.temporary, item.to);
  } catch (const IoError&) {
    std::error_code ec;
    for (const Item& item : items) {
      if (!item.temporary.empty()) std::filesystem::remove(item.temporary, ec);
    }
    throw;
  }
  SyncDirectory(target);
  for (const std::string& line : lines) Tell(run, line);
}

bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

std::variant<BackupOptions, std::string> ParseBackupOptions(const std::vector<std::string>& args) {
  BackupOptions options;
  bool have_dir = false;
  for (const std::string& arg : args) {
    if (arg == "--restore") {
      options.restore = true;
    } else if (IsOption(arg)) {
      return UnknownArgument(arg);
    } else if (have_dir) {
      return "one directory only";
    } else {
      options.dir = arg;
      have_dir = true;
    }
  }
  if (!have_dir || options.dir.empty()) return "no directory given";
  return options;
}

int RunBackup(SysopRun& run, const std::string& dir_text) {
  const std::filesystem::path dir = run.cwd / dir_text;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) throw IoError{"create", dir.string(), ENOTDIR};
  if (SameDirectory(dir, run.game_dir) || SameDirectory(dir, run.cwd)) {
    TellError("Not copied: " + ShowControls(dir.string()) + " is the game directory.");
    return kExitAttention;
  }
  DirectoryLock lock(dir, locks::kBackupSet);
  // What a run killed before it finished left: temporaries of the set's files.
  RemoveStaleTemporaries(dir, names::kCharacterFiles);
  RemoveStaleTemporaries(dir, names::kConfig);
  std::vector<Item> items;
  const std::filesystem::path config = FindConfigFile(run.cwd);
  items.push_back({config, dir / names::kConfig, {}, false, true});
  for (const std::filesystem::path& file :
       FindFiles(run.cwd, run.config.GamePath + "\\" + names::kCharacterFiles)) {
    const std::filesystem::path to = dir / file.filename();
    items.push_back({file, to, {}, true});
  }
  CopySet(run, items, dir, "Copied");
  Tell(run, "Backup of " + std::to_string(items.size()) + " files in " +
                ShowControls(dir.string()) + " complete.");
  return kExitNormal;
}

int RunRestore(SysopRun& run, const std::string& dir_text) {
  const std::filesystem::path dir = run.cwd / dir_text;
  const std::filesystem::path set_config_file = FindConfigFile(dir);
  if (set_config_file.empty()) {
    const std::string line = "Not restored: " + ShowControls(dir.string()) + " holds no DWX.CFG.";
    TellError(line);
    run.log.Write(line);
    return kExitAttention;
  }
  // The game directory as the set's DWX.CFG names it (the one in place may be gone or damaged).
  const ConfigRecord set_config = ReadConfigFile(set_config_file);
  const std::filesystem::path game_dir = ResolveDosPath(run.cwd, set_config.GamePath);
  std::error_code ec;
  if (!std::filesystem::is_directory(game_dir, ec)) {
    throw IoError{"open", game_dir.string(), ENOENT};
  }
  if (SameDirectory(dir, game_dir) || SameDirectory(dir, run.cwd)) {
    TellError("Not restored: " + ShowControls(dir.string()) + " is the game directory.");
    return kExitAttention;
  }
  std::vector<RunningProgram> running = ProgramsUsingDirectory(run.cwd, kGamePrograms, kGameFiles);
  if (!SameDirectory(game_dir, run.cwd)) {
    for (const RunningProgram& p : ProgramsUsingDirectory(game_dir, kGamePrograms, kGameFiles)) {
      running.push_back(p);
    }
  }
  if (!running.empty()) {
    std::string line = "Not restored: the game is in use by";
    for (size_t i = 0; i < running.size(); ++i) {
      line += (i == 0 ? " " : ", ") + ShowControls(running[i].name) + " (process " +
              std::to_string(running[i].pid) + ")";
    }
    line += ".";
    TellError(line);
    run.log.Write(line);
    return kExitAttention;
  }
  std::vector<Item> items;
  const std::filesystem::path config_to = ResolveDosPath(run.cwd, names::kConfig);
  items.push_back({set_config_file, config_to, {}, false, true});
  for (const std::filesystem::path& file : FindFiles(dir, names::kCharacterFiles)) {
    const std::filesystem::path to =
        ResolveDosPath(run.cwd, set_config.GamePath + "\\" + file.filename().string());
    items.push_back({file, to, {}, false});
  }
  CopySet(run, items, game_dir, "Restored");
  if (!SameDirectory(game_dir, run.cwd)) SyncDirectory(run.cwd);
  for (size_t i = 1; i < items.size(); ++i) {
    const std::filesystem::path journal = JournalPath(items[i].to);
    if (std::filesystem::exists(journal, ec)) RemoveFile(journal);
  }
  Tell(run, "Restored " + std::to_string(items.size()) + " files from " +
                ShowControls(dir.string()) + ".");
  return kExitNormal;
}

}  // namespace dwx
