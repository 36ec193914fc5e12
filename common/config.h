#pragma once
// DWX.CFG: the one configuration record of the game, 187 bytes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace dwx {

class File;

class Console;
struct Context;

constexpr size_t kConfigSize = 187;

struct ConfigRecord {
  std::string BbsName;      // 0,   string[30]
  std::string ChainPath;    // 31,  string[30]
  std::string GamePath;     // 62,  string[30]
  std::string NetworkName;  // 93,  string[10]
  std::string NetworkNode;  // 104, string[5]
  std::string ArLetter;     // 110, string[1]
  std::string DataPath;     // 112, string[30]
  int16_t UseAr = 0;        // 143, 0 = Yes, anything else No
  std::string GmPassword;   // 145, string[30]
  // 176, 11 reserved bytes, kept in raw
  std::array<uint8_t, kConfigSize>
      raw{};  // the bytes as read; the encoder writes the fields over them
};

ConfigRecord DecodeConfig(std::span<const uint8_t, kConfigSize> bytes);
std::array<uint8_t, kConfigSize> EncodeConfig(const ConfigRecord& cfg);

// The DWX.CFG of dir, its name found in any case: a regular file first, else whatever else has
// that name (which ReadConfigFile refuses); empty when there is none.
std::filesystem::path FindConfigFile(const std::filesystem::path& dir);

// Reads the record of the DWX.CFG at path (from FindConfigFile), the one way every program reads
// it, opened as a configuration file (platform/file_kinds.h): a pipe, a device, a directory or a
// file past the kind's bound there is refused without waiting on it, IoError{"open", ...,
// EINVAL, what it is}; a file shorter than 187 bytes is IoError{"read", ..., 0}. A DWX.CFG kept
// elsewhere through a link is read where it points. writable: opened for writing too, so that a
// DWX.CFG that cannot be saved in place (this user may not change it, a second name of another
// file) is IoError{"open"} at once.
ConfigRecord ReadConfigFile(const std::filesystem::path& path, bool writable = false);
// The same from a DWX.CFG opened already as another kind (a backup set's).
ConfigRecord ReadConfigFile(File& file);

// How a missing DWX.CFG is told: the caller's programs use colour codes, the sysop's tools
// colours, the tools' batch use plain lines.
enum class ConfigMessages { Caller, Tool, Plain };

// Loads DWX.CFG from the current directory, or tells it is missing and ends the program with
// kExitNotSetUp, as for a game not set up, so that the BBS can log the failure.
// A file shorter than 187 bytes is the run time's read error. A GamePath that puts the game files
// at the root of the file system (an empty one, as in a new DWX.CFG, "\", "C:") is a game not set
// up yet: one line says so and the program ends with kExitNotSetUp, having written nothing.
ConfigRecord LoadConfig(Console& con, ConfigMessages style = ConfigMessages::Caller);

// The directory of the files dos_dir + "\NAME" (a DOS path against cwd) is the root.
bool PutsFilesAtRoot(const std::filesystem::path& cwd, std::string_view dos_dir);

}  // namespace dwx
