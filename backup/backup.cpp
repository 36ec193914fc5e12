#include "backup/backup.h"

#include <algorithm>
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
  enum class What {
    kConfig,       // DWX.CFG as it is, its copy its owner's only: it holds the GM password
    kGameRecords,  // a character file of the game, its whole records under its lock
    kSetRecords,   // a character file of a set, its whole records
  };
  std::filesystem::path from, to;
  What what;
  FileKind from_kind = FileKind::kConfig;  // how a DWX.CFG is opened: the game's or the set's
  std::filesystem::path temporary = {};
};

void Tell(SysopRun& run, const std::string& line) {
  SayLine(run, line);
  run.log.Write(line);
}

// A directory as a line names it: "/srv/game/." as "/srv/game".
std::string DirectoryName(const std::filesystem::path& dir) {
  std::filesystem::path shown = dir.lexically_normal();
  if (shown.has_relative_path() && shown.filename().empty()) shown = shown.parent_path();
  return ShowControls(shown.string());
}

std::string Records(int64_t n) { return std::to_string(n) + (n == 1 ? " record" : " records"); }

// Copies every item into its temporary, then gives each its name: the set in the target changes
// only when every copy is complete and synced.
void CopySet(SysopRun& run, std::vector<Item>& items, const std::filesystem::path& target,
             const char* done) {
  std::vector<std::string> lines;
  try {
    for (Item& item : items) {
      const std::string name = ShowControls(item.to.filename().string());
      File out = CreateTemporaryBeside(item.to, item.temporary, item.what == Item::What::kConfig);
      switch (item.what) {
        case Item::What::kConfig:
          CopyPlainFile(item.from, item.from_kind, out);
          lines.push_back(std::string(done) + " " + name + ".");
          break;
        case Item::What::kGameRecords:
          lines.push_back(std::string(done) + " " + name + ": " +
                          Records(CopyCharacterFile(item.from, out)) + ".");
          break;
        case Item::What::kSetRecords: {
          const SetRecords copied = CopySetCharacterFile(item.from, out);
          std::string line = std::string(done) + " " + name + ": " + Records(copied.records);
          if (copied.left_out > 0) {
            line += "; the " + std::to_string(copied.left_out) +
                    " bytes of a partial record at its end were left out";
          }
          lines.push_back(line + ".");
          break;
        }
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

// The set's character files: every name of the form G*.DAT in dir, whatever it is (a link, a
// FIFO, a directory), so that what cannot be taken is refused rather than passed over.
std::vector<std::filesystem::path> SetCharacterFiles(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name[0] != '.' && WildcardMatch(names::kCharacterFiles, name))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Compares the directories themselves and not their spelling, so "." and "set/.." match the
// directory they lead to. A path that does not exist gives false.
bool SameDirectory(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec);
}

}  // namespace

// The string alternative is the reason for a refusal. The option may stand before or after the
// directory.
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
  // An argument of "" sets have_dir but names nothing; joined to cwd it would mean the current
  // directory.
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
  items.push_back({config, dir / names::kConfig, Item::What::kConfig});
  for (const std::filesystem::path& file :
       FindFiles(run.cwd, run.config.GamePath + "\\" + names::kCharacterFiles)) {
    items.push_back({file, dir / file.filename(), Item::What::kGameRecords});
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
  // Only regular files of one name, reached without a link, are taken from the set: whatever
  // else is there is refused, naming it, before anything is written.
  std::vector<std::filesystem::path> set_files = SetCharacterFiles(dir);
  set_files.insert(set_files.begin(), set_config_file);
  for (const std::filesystem::path& file : set_files) {
    if (const auto why = KindProblem(file, FileKind::kBackupCopy, FileUse::kRead)) {
      RefuseFile(file, *why);
    }
  }
  ConfigRecord set_config;
  {
    File file(set_config_file, FileKind::kBackupCopy, File::Mode::Read);
    set_config = ReadConfigFile(file);
  }
  // The game directory this is run for: the one DWX.CFG in place names, or where it runs when
  // there is none yet. A set whose DWX.CFG would put the game files anywhere else is another
  // game's: nothing of it goes there, nor here.
  const std::filesystem::path game_dir = run.has_config ? run.game_dir : run.cwd;
  std::error_code ec;
  if (!std::filesystem::is_directory(game_dir, ec)) {
    throw IoError{"open", game_dir.string(), ENOENT};
  }
  const std::filesystem::path set_game_dir = ResolveDosPath(run.cwd, set_config.GamePath);
  if (!SameDirectory(set_game_dir, game_dir)) {
    const std::string line = "Not restored: the DWX.CFG of " + ShowControls(dir.string()) +
                             " puts the game files in " + DirectoryName(set_game_dir) +
                             ", not in " + DirectoryName(game_dir) + ", where this game's are.";
    TellError(line);
    run.log.Write(line);
    return kExitAttention;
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
  items.push_back({set_config_file, ResolveDosPath(run.cwd, names::kConfig), Item::What::kConfig,
                   FileKind::kBackupCopy});
  for (size_t i = 1; i < set_files.size(); ++i) {
    items.push_back({set_files[i], ResolveDosPath(game_dir, set_files[i].filename().string()),
                     Item::What::kSetRecords});
  }
  CopySet(run, items, game_dir, "Restored");
  if (!SameDirectory(game_dir, run.cwd)) SyncDirectory(run.cwd);
  for (size_t i = 1; i < items.size(); ++i) {
    const std::filesystem::path journal = JournalPath(items[i].to);
    if (std::filesystem::exists(std::filesystem::symlink_status(journal, ec))) RemoveFile(journal);
  }
  Tell(run, "Restored " + std::to_string(items.size()) + " files from " +
                ShowControls(dir.string()) + " into " + DirectoryName(game_dir) + ".");
  return kExitNormal;
}

}  // namespace dwx
