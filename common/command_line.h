#pragma once
// The caller programs' command line, in the door kits' convention:
//   -D PATH | --dropfile PATH   a drop file, or a directory that holds one
//   --colour wwiv|ansi|plain|auto, --charset cp437|utf8, --screen-reader, --time-left MINUTES,
//   --socket FD, -N N | --node N, --help, --version
// Options with a value also take it as --name=VALUE (and -DPATH).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/session.h"

namespace dwx {

struct CommandLine {
  std::optional<std::string> drop_file;
  std::optional<ColourMode> colour;
  std::optional<Charset> charset;
  std::optional<int64_t> time_left_ms;  // --time-left in milliseconds (may be 0 or less)
  std::optional<int> socket;         // --socket: the descriptor of the caller's telnet connection
  std::optional<TelnetMode> telnet;  // --telnet auto|yes|no
  bool screen_reader = false;
  std::optional<bool> typed_utf8;  // --input auto (true) or cp437 (false)
  std::optional<int> node;         // -N: the node, where the drop file names none
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program's name; a string is the refusal, in one line.
std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args);

// The --help text (lines ending in LF).
std::string UsageText(std::string_view program);

// A refusal of the session: the reason in one line.
struct SessionError {
  std::string message;
};

// Minutes of time left at and above which there is no limit: some BBSes write a huge number for
// callers with unlimited time.
constexpr int64_t kUnlimitedMinutes = 24 * 60;

// The session the command line asks for, with the drop file read (relative paths from cwd).
// Throws SessionError.
Session SessionFromCommandLine(const CommandLine& cl, const std::filesystem::path& cwd);

// What a started program gets on its command line to run in the same session, with ms_left of
// time left (empty: no limit). Nothing for a session without options.
std::vector<std::string> SessionArguments(const Session& session, std::optional<int64_t> ms_left);

}  // namespace dwx
