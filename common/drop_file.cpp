#include "common/drop_file.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "common/drop_file_lines.h"
#include "platform/exit.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"
#include "platform/show_controls.h"

namespace dwx {

namespace {

constexpr const char* kWorkingKinds = "CHAIN.TXT, DOOR.SYS or DOOR32.SYS";

std::string Upper(std::string_view text) {
  std::string up(text);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up;
}

// DORINFOx.DEF, x being the node (in hex on some BBSes).
bool IsDorinfo(std::string_view file_name) {
  const std::string up = Upper(file_name);
  return up.size() == 12 && up.compare(0, 7, "DORINFO") == 0 && up.compare(8, 4, ".DEF") == 0;
}

// The message names files and may quote them: their control characters are shown.
[[noreturn]] void Refuse(const std::string& message) { throw DropFileError{ShowControls(message)}; }

// This format is recognised only to be turned down with a reason of its own.
[[noreturn]] void RefuseDorinfo(const std::filesystem::path& file) {
  Refuse(file.filename().string() + " has no user number; name a " + kWorkingKinds + " instead");
}

}  // namespace

std::optional<DropFileKind> DropFileKindOf(std::string_view file_name) {
  const std::string up = Upper(file_name);
  if (up == names::kChainTxt) return DropFileKind::ChainTxt;
  if (up == names::kDoorSys) return DropFileKind::DoorSys;
  if (up == names::kDoor32Sys) return DropFileKind::Door32Sys;
  return std::nullopt;
}

// The highest line number that each parser asks for. A parser that starts to use a later line
// needs a higher number here, because ReadDropFile passes this count to the reader.
size_t DropFileLinesUsed(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::ChainTxt:
      return 16;
    case DropFileKind::DoorSys:
      return 36;
    case DropFileKind::Door32Sys:
      return 11;
  }
  return 0;
}

std::filesystem::path FindDropFile(const std::filesystem::path& path) {
  std::error_code status_ec;
  const std::filesystem::file_status st = std::filesystem::status(path, status_ec);
  if (status_ec) Refuse("cannot read drop file " + path.string() + ": " + status_ec.message());
  if (!std::filesystem::is_directory(st)) {
    if (IsDorinfo(path.filename().string())) RefuseDorinfo(path);
    if (!DropFileKindOf(path.filename().string())) {
      Refuse("drop file " + path.string() + " is none of " + kWorkingKinds + " by its name");
    }
    if (const auto why = KindProblem(path, FileKind::kDropFile, FileUse::kRead)) {
      Refuse("cannot read drop file " + path.string() + ": " + *why);
    }
    return path;
  }
  std::error_code ec;
  std::filesystem::path newest, dorinfo;
  std::filesystem::file_time_type newest_time{};
  for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
    const std::string name = entry.path().filename().string();
    if (IsDorinfo(name)) dorinfo = entry.path();
    std::error_code entry_ec;
    if (!DropFileKindOf(name) || !entry.is_regular_file(entry_ec)) continue;
    const auto time = entry.last_write_time(entry_ec);
    if (entry_ec) continue;
    if (newest.empty() || time > newest_time) {
      newest = entry.path();
      newest_time = time;
    }
  }
  if (ec) Refuse("cannot read drop file directory " + path.string() + ": " + ec.message());
  if (!newest.empty()) return newest;
  if (!dorinfo.empty()) RefuseDorinfo(dorinfo);
  Refuse("no drop file (" + std::string(kWorkingKinds) + ") in " + path.string());
}

DropFileFacts ReadDropFile(const std::filesystem::path& file) {
  const DropFileKind kind = *DropFileKindOf(file.filename().string());
  std::vector<std::string> lines;
  try {
    lines = ReadDropLines(file, DropFileLinesUsed(kind));
  } catch (const IoError& e) {
    Refuse("cannot read drop file " + file.string() + ": " +
           (!e.reason.empty() ? e.reason
            : e.err != 0      ? std::strerror(e.err)
                              : "unexpected end of file"));
  }
  DropFileFacts facts;
  switch (kind) {
    case DropFileKind::ChainTxt:
      facts = ParseChainTxt(lines);
      break;
    case DropFileKind::DoorSys:
      facts = ParseDoorSys(lines);
      break;
    case DropFileKind::Door32Sys:
      facts = ParseDoor32Sys(lines);
      break;
  }
  if (!facts.user_number || *facts.user_number < 1 || *facts.user_number > 32767) {
    Refuse("no usable user number in line " + std::to_string(facts.user_number_line) + " of " +
           file.string());
  }
  return facts;
}

}  // namespace dwx
