#include "outside/uudecode/uudecode.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <memory>

#include "platform/dosname.h"
#include "platform/file_names.h"
#include "platform/show_controls.h"
#include "uu/uu_files.h"
#include "uu/uucode.h"

namespace dwx {
namespace {

// The unsigned char parameter matters: toupper is undefined for negative values, which bytes above
// 127 can be as plain char.
std::string Upper(std::string_view text) {
  std::string up(text);
  std::transform(up.begin(), up.end(), up.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return up;
}

// Why a received file may not take this name, or empty when it may: programs, the
// configuration, the unpack tool's put-aside copies (.$$$) and anything already there that is a
// link or executable are never replaced.
std::string RefusalReason(const std::filesystem::path& target, std::string_view name) {
  const std::string up = Upper(name);
  const size_t dot = up.rfind('.');
  const std::string ext = dot == std::string::npos ? "" : up.substr(dot);
  if (ext == ".EXE" || ext == ".COM" || ext == ".BAT") return "a program's name";
  if (up == names::kConfig) return "the game's configuration";
  if (ext == names::kPutAsideExtension) return "the name of a file put aside";
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::symlink_status(target, ec);
  if (!std::filesystem::exists(st)) return {};
  if (!std::filesystem::is_regular_file(st)) return "an existing file that is not a plain file";
  using std::filesystem::perms;
  if ((st.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
      perms::none) {
    return "an existing executable file";
  }
  return {};
}

void Decode(const std::filesystem::path& cwd, const std::string& dos_path) {
  std::filesystem::path source = ResolveDosPath(cwd, dos_path);
  uucode::InputFile in(source);
  std::string source_name = source.filename().string();

  uucode::DecodeState state;
  std::unique_ptr<uucode::OutputFile> out;
  std::string line, bytes;
  while (state.stage != uucode::DecodeStage::Done && state.stage != uucode::DecodeStage::Failed &&
         in.ReadLine(line)) {
    // Remembered before the line is fed, so the block below runs just once, on the line that moves
    // the state from seeking to data.
    bool seeking = state.stage == uucode::DecodeStage::SeekingBegin;
    uucode::FeedLine(state, line, bytes);
    if (seeking && state.stage == uucode::DecodeStage::Data) {
      // Comes before the name is resolved, so a name with a directory or drive part never becomes
      // a target path.
      if (!uucode::IsPlainFileName(state.begin.name)) {
        throw uucode::CoderError{source_name + ": refusing to write \"" + state.begin.name +
                                 "\": not a plain file name in the current directory"};
      }
      const std::filesystem::path target = ResolveDosPath(cwd, state.begin.name);
      if (const std::string why = RefusalReason(target, state.begin.name); !why.empty()) {
        throw uucode::CoderError{source_name + ": refusing to write \"" + state.begin.name +
                                 "\": " + why};
      }
      out = std::make_unique<uucode::OutputFile>(target);
    }
    // Decoded bytes collect across lines and go out in blocks of about 4000; the rest is written
    // after the loop.
    if (out && bytes.size() >= 4000) {
      out->Write(bytes);
      bytes.clear();
    }
  }
  // Covers both a failed state and input that ended early. Throwing here skips Commit.
  if (state.stage != uucode::DecodeStage::Done) {
    throw uucode::CoderError{source_name + ": " + uucode::EndOfInputError(state)};
  }
  out->Write(bytes);
  out->Commit();
}

}  // namespace

int RunUudecode(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << "usage: UUDECODE file\n";
    return 2;
  }
  try {
    Decode(cwd, args[0]);
  } catch (const uucode::CoderError& e) {
    // The message can contain a name taken from the received file, control characters included, so
    // it passes through ShowControls.
    err << "uudecode: " << ShowControls(e.message) << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "uudecode: " << ShowControls(e.what()) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace dwx
