#pragma once
// The drop files a BBS writes for a door: CHAIN.TXT, DOOR.SYS and DOOR32.SYS. Each gives the
// caller's user number, handle, time left, ANSI or not, and node; the kind comes from the name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

enum class DropFileKind { ChainTxt, DoorSys, Door32Sys };

// What one drop file says about the caller.
struct DropFileFacts {
  std::optional<int64_t> user_number;  // as written; usable when 1..32767
  size_t user_number_line = 0;         // where it is written, for the refusal
  std::string handle;
  std::string handle_as_written;  // CHAIN.TXT: its line untrimmed, as the start without -D takes it
  bool ansi = false;
  int node = 0;
  int comm_type = -1;
  long comm_handle = -1;
  std::optional<int64_t> time_left_ms;  // empty when the file tells none
};

// The kind of a drop file from its name, in any case; empty for any other name.
std::optional<DropFileKind> DropFileKindOf(std::string_view file_name);

// How many lines of each kind are read.
size_t DropFileLinesUsed(DropFileKind kind);

DropFileFacts ParseChainTxt(const std::vector<std::string>& lines);
DropFileFacts ParseDoorSys(const std::vector<std::string>& lines);
DropFileFacts ParseDoor32Sys(const std::vector<std::string>& lines);

// A drop file that cannot serve: the message says why in one line.
struct DropFileError {
  std::string message;
};

// The drop file a path names: the file itself, or the newest drop file in a directory.
// Throws DropFileError.
std::filesystem::path FindDropFile(const std::filesystem::path& path);

// Finds and reads it. Throws DropFileError, also for a file without a usable user number.
DropFileFacts ReadDropFile(const std::filesystem::path& file);

}  // namespace dwx
