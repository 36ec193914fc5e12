/*
 * Walks /proc for other processes that are busy in a directory. One is reported when its current
 * directory is the wanted one and its name is among programs, or else when it has a file directly
 * in that directory open whose name matches a pattern in files. Links that cannot be read count as
 * no match, so processes of other users may go unreported.
 */
#include "platform/running_programs.h"

// The kernel shows a process's current directory and open files as links to their real paths.

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "platform/dosname.h"

namespace dwx {

namespace {

// Falls back to the path as given when it cannot be resolved, for example because it does not
// exist.
std::filesystem::path Canonical(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  return ec ? path : canonical;
}

}  // namespace

std::vector<RunningProgram> ProgramsUsingDirectory(const std::filesystem::path& dir,
                                                   const std::vector<std::string_view>& programs,
                                                   const std::vector<std::string_view>& files) {
  std::vector<RunningProgram> found;
  const std::filesystem::path wanted = Canonical(dir);
  const long self = static_cast<long>(getpid());
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    // Only the entries named by digits alone are processes.
    if (entry.empty() || entry.find_first_not_of("0123456789") != std::string::npos) continue;
    const long pid = std::stol(entry);
    if (pid == self) continue;
    std::string name;
    std::getline(std::ifstream(it->path() / "comm"), name);
    std::error_code link_ec;
    const std::filesystem::path cwd = std::filesystem::read_symlink(it->path() / "cwd", link_ec);
    const bool runs_there =
        !link_ec && cwd == wanted &&
        std::any_of(programs.begin(), programs.end(),
                    [&](std::string_view program) { return SameIgnoringCase(program, name); });
    bool holds_file = false;
    std::error_code fd_ec;
    // Skipped when the process already counts by its current directory, and left at the first
    // matching file.
    for (std::filesystem::directory_iterator fd(it->path() / "fd", fd_ec), fd_end;
         !runs_there && !holds_file && !fd_ec && fd != fd_end; fd.increment(fd_ec)) {
      std::error_code target_ec;
      const std::filesystem::path target = std::filesystem::read_symlink(fd->path(), target_ec);
      // With /srv/a wanted, /srv/a/x.dat goes on to the patterns but /srv/a/b/x.dat does not.
      if (target_ec || target.parent_path() != wanted) continue;
      holds_file = std::any_of(files.begin(), files.end(), [&](std::string_view pattern) {
        return WildcardMatch(pattern, target.filename().string());
      });
    }
    if (runs_there || holds_file) found.push_back({pid, name});
  }
  return found;
}

}  // namespace dwx
