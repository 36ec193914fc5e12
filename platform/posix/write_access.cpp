#include "platform/write_access.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dwx {

namespace {

std::string UserName(uid_t uid) {
  if (const passwd* pw = getpwuid(uid)) return pw->pw_name;
  return "user " + std::to_string(uid);
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%03o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why path (a file, or the directory a file is made in) may not be written, or nothing.
std::optional<std::string> WriteProblem(const std::filesystem::path& path, bool directory,
                                        const std::filesystem::path& made) {
  const int wanted = directory ? (W_OK | X_OK) : W_OK;
  if (faccessat(AT_FDCWD, path.c_str(), wanted, AT_EACCESS) == 0) return std::nullopt;
  const int err = errno;
  const std::string what = directory
                               ? "cannot make " + made.filename().string() + " in " + path.string()
                               : "cannot write " + path.string();
  if (err == EROFS) return what + ": the file system is read-only.";
  struct stat st {};
  if (err != EACCES || stat(path.c_str(), &st) != 0) return what + ": " + std::strerror(err) + ".";
  const std::string me = UserName(geteuid()), owner = UserName(st.st_uid);
  const char* noun = directory ? "the directory" : "it";
  if (st.st_uid != geteuid()) {
    return what + ": " + noun + " belongs to " + owner + " (mode " + ModeText(st.st_mode) +
           ") and this program runs as " + me + ": as root, give it to " + me + " (chown " + me +
           " " + path.string() + ").";
  }
  return what + ": " + noun + " belongs to " + me + " but its mode " + ModeText(st.st_mode) +
         " does not let its owner write it: chmod u+w" + (directory ? "x " : " ") + path.string() +
         ".";
}

}  // namespace

std::optional<std::string> FirstUnwritable(std::span<const WriteTarget> targets) {
  for (const WriteTarget& t : targets) {
    const FileFacts facts = LookAt(t.path, t.kind);
    std::optional<std::string> problem;
    if (facts.form == FileForm::kMissing) {
      const std::filesystem::path dir =
          t.path.has_parent_path() ? t.path.parent_path() : std::filesystem::path(".");
      problem = WriteProblem(dir, true, t.path);
    } else if (facts.form == FileForm::kRegular) {
      problem = WriteProblem(t.path, false, t.path);
    }
    if (problem) return problem;
  }
  return std::nullopt;
}

}  // namespace dwx
