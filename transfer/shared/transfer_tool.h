#pragma once
// What the pack and unpack tools share: start-up checks, the listing, the prompt on row 12 and
// the screen handling around each file. The tools differ in their title, what they search and
// the work done for a confirmed file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/config.h"
#include "common/console.h"
#include "platform/context.h"

namespace dwx {

// The exit code of a run in which a confirmed file was refused or failed.
inline constexpr int kExitFileFailed = 3;

// The state of one run of a transfer tool. Like every program's run state: the console it owns
// (con.ctx() is the run's context), DWX.CFG as cfg, then its own variables.
struct TransferRun {
  explicit TransferRun(Context& ctx) : con(ctx) {}

  Console con;
  ConfigRecord cfg;
  std::string TransferDir;  // first word of the command line, used unchanged
  int16_t FileCount = 0;
  std::string Answer;   // the last key read at the prompt, upper-cased
  bool batch = false;   // by option: no prompts, no screen handling, one plain line a file
  bool failed = false;  // a confirmed file was not handled: the run ends with kExitFileFailed
};

struct TransferTool {
  std::string_view title;                         // the line under the cleared screen
  std::string (*search)(const TransferRun& run);  // the DOS pattern of the files offered
  void (*handle)(TransferRun& run, const std::string& name);  // the work for a "Y"
  void (*prepare)(TransferRun& run) = nullptr;  // after the configuration is read: tidying up
  // The batch use: "<option> DIR" answers each file with take(run, name) in place of a prompt.
  std::string_view batch_option = {};
  bool (*take)(TransferRun& run, const std::string& name) = nullptr;
  // The file the tool keeps in the game directory, beside the files it makes there.
  const char* game_file = nullptr;
};

// The whole run: start-up checks, listing, one prompt per file (or the batch answer), end. Ends the
// program by throwing ProgramExit or IoError where it stops early, and with kExitFileFailed when a
// confirmed file was not handled.
int RunTransferTool(Context& ctx, const std::vector<std::string>& args, const TransferTool& tool);

// "Path to <NetworkName> files not found." in blinking red; the run then ends with exit code 0.
void TransferDirError(TransferRun& run);

// Names of the ordinary files matching a DOS pattern, in search order.
std::vector<std::string> FindNames(const TransferRun& run, const std::string& dos_pattern);

// Lists the matches (their names with control characters shown) and the count line; "No Data Files
// Found!" ends the run when there are none.
void ListFiles(TransferRun& run, const std::string& dos_pattern);

// "Prepare <name>? " on row 12 until the key is Y or N (either case); true for Y.
bool AskPrepare(TransferRun& run, const std::string& name);

// A confirmed file that was not handled: the reason on row 13 in blinking red and in the log;
// the run fails. Control characters in the text (from a file name, say) are shown.
void TellFailure(TransferRun& run, const std::string& text);

// A file handled, or passed over in the batch use: one line there, and the log, with control
// characters shown.
void TellDone(TransferRun& run, const std::string& text);

// Rows 13 to 24 cleared.
void ClearLowerRows(Console& con);

// Colours back to light grey on black and an empty line.
void ResetColours(Console& con);

// The base name (up to its dot) of this BBS's own character file, G<NetworkNode>, in either case.
bool IsOwnBase(const TransferRun& run, std::string_view base);

// The file name up to and including its first dot.
std::string BaseName(std::string_view name);

}  // namespace dwx
