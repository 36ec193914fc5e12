#include "platform/temporaries.h"

#include <cstdio>
#include <optional>
#include <random>
#include <system_error>

#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/private_file.h"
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

bool AllHex(std::string_view s) {
  if (s.empty() || s.size() > 16) return false;
  for (char c : s) {
    if ((c < '0' || c > '9') && (c < 'a' || c > 'f')) return false;
  }
  return true;
}

// ".<target>.<this process's id>.<64 random bits in hex>.tmp" beside target.
std::filesystem::path NewTemporaryName(const std::filesystem::path& target) {
  std::random_device device;
  const uint64_t bits = (static_cast<uint64_t>(device()) << 32) ^ device();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  std::string name(".");
  name.append(target.filename().string()).append(".").append(std::to_string(CurrentProcessId()));
  return target.parent_path() / name.append(".").append(hex).append(".tmp");
}

// Tries new names until one is made; a name taken (by anything: a link too) is never used.
template <class Make>
std::filesystem::path MakeNew(const std::filesystem::path& target, const Make& make) {
  for (int tries = 0;; ++tries) {
    const std::filesystem::path name = NewTemporaryName(target);
    try {
      make(name);
      return name;
    } catch (const IoError& e) {
      if (e.err != EEXIST || tries >= 8) throw;
    }
  }
}

struct TemporaryName {
  std::string target;
  long pid;
};

// ".<target>.<pid>.<n>.tmp" (n random hex, or a number from older versions), or nothing.
std::optional<TemporaryName> ParseTemporary(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(kSuffix)) return std::nullopt;
  name = name.substr(1, name.size() - 1 - kSuffix.size());
  const size_t n_dot = name.rfind('.');
  if (n_dot == std::string_view::npos || !AllHex(name.substr(n_dot + 1))) return std::nullopt;
  name = name.substr(0, n_dot);
  const size_t pid_dot = name.rfind('.');
  if (pid_dot == std::string_view::npos || pid_dot == 0) return std::nullopt;
  const std::string_view pid = name.substr(pid_dot + 1);
  if (!AllDigits(pid)) return std::nullopt;
  return TemporaryName{std::string(name.substr(0, pid_dot)), std::stol(std::string(pid))};
}

}  // namespace

File CreateTemporaryBeside(const std::filesystem::path& target, std::filesystem::path& made,
                           bool owner_only) {
  File file;
  made = MakeNew(target, [&](const std::filesystem::path& name) {
    // A new file only, never through a link.
    file = File(name, FileKind::kTemporary,
                owner_only ? File::Mode::CreateNewPrivate : File::Mode::CreateNew);
  });
  return file;
}

std::filesystem::path CreateTemporaryDirectoryBeside(const std::filesystem::path& target) {
  return MakeNew(target, [](const std::filesystem::path& name) { MakePrivateDirectory(name); });
}

AtomicFile::AtomicFile(const std::filesystem::path& path)
    : path_(path), file_(CreateTemporaryBeside(path, temporary_)) {}

AtomicFile::~AtomicFile() {
  if (committed_) return;
  file_ = File();
  std::error_code ec;
  std::filesystem::remove(temporary_, ec);
}

void AtomicFile::Write(std::string_view bytes) { file_.Write(bytes.data(), bytes.size()); }

void AtomicFile::Commit() {
  file_.Sync();
  file_.Close();
  RenameFile(temporary_, path_);
  committed_ = true;
  SyncDirectory(path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path());
}

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  AtomicFile file(path);
  file.Write(bytes);
  file.Commit();
}

std::string RemoveStaleTemporaries(const std::filesystem::path& dir, std::string_view dos_pattern) {
  std::string removed;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    const auto temp = ParseTemporary(name);
    if (!temp || !WildcardMatch(dos_pattern, temp->target) || ProcessRunning(temp->pid)) continue;
    // A link, a FIFO or a device of such a name was planted: the name goes, never what it
    // points to.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    } else {
      RemoveFile(entry.path());
    }
    removed += (removed.empty() ? "" : " ") + name;
  }
  return removed;
}

}  // namespace dwx
