/*
 * Replaces a file by writing a temporary beside it and renaming that over it, and clears away
 * temporaries whose process has ended. The two halves meet in the name: TemporaryBeside puts the
 * target and process id into it and ParseTemporary takes them out again, so both must change
 * together.
 */
#include "platform/temporaries.h"

#include <optional>
#include <system_error>

#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/process_alive.h"

namespace dwx {
namespace {

bool AllDigits(std::string_view s) {
  // Nine digits fit a 32-bit long, so std::stol in ParseTemporary cannot overflow.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

struct TemporaryName {
  std::string target;
  long pid;
};

// ".<target>.<pid>.<n>.tmp", or nothing.
std::optional<TemporaryName> ParseTemporary(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(1, name.size() - 1 - kSuffix.size());
  // Split from the right because the target may have dots itself: .DWX.CFG.1234.0.tmp gives
  // DWX.CFG and 1234.
  const size_t n_dot = name.rfind('.');
  if (n_dot == std::string_view::npos || !AllDigits(name.substr(n_dot + 1))) return std::nullopt;
  name = name.substr(0, n_dot);
  const size_t pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
  const std::string_view pid = name.substr(pid_dot + 1);
  if (!AllDigits(pid)) return std::nullopt;
  return TemporaryName{std::string(name.substr(0, pid_dot)), std::stol(std::string(pid))};
}

}  // namespace

// One process gets the same name each time for a target, so two writes of it must not overlap.
std::filesystem::path TemporaryBeside(const std::filesystem::path& target) {
  return target.parent_path() /
         ("." + target.filename().string() + "." + std::to_string(CurrentProcessId()) + ".0.tmp");
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::filesystem::path temporary = TemporaryBeside(path);
  try {
    File file(temporary, File::Mode::Create);
    file.Write(bytes.data(), bytes.size());
    // Sync comes before the rename so that path does not come to name content still waiting to be
    // written.
    file.Sync();
    file.Close();
    RenameFile(temporary, path);
  } catch (const IoError&) {
    std::error_code ec;
    // An error here is dropped so that the first one reaches the caller.
    std::filesystem::remove(temporary, ec);
    throw;
  }
  SyncDirectory(path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path());
}

std::string RemoveStaleTemporaries(const std::filesystem::path& dir, std::string_view dos_pattern) {
  std::string removed;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const auto temp = ParseTemporary(name);
    if (!temp || !WildcardMatch(dos_pattern, temp->target) || ProcessRunning(temp->pid)) continue;
    // Links are passed over first, as the two tests below follow them.
    if (entry.is_symlink(ec)) continue;
    if (entry.is_directory(ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    } else if (entry.is_regular_file(ec)) {
      RemoveFile(entry.path());
    } else {
      continue;
    }
    removed += (removed.empty() ? "" : " ") + name;
  }
  return removed;
}

}  // namespace dwx
