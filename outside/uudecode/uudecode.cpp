#include "outside/uudecode/uudecode.h"

#include <exception>
#include <memory>

#include "outside/uucode/uu_files.h"
#include "outside/uucode/uucode.h"
#include "platform/dosname.h"

namespace dwx {
namespace {

void Decode(const std::filesystem::path& cwd, const std::string& dos_path) {
  std::filesystem::path source = ResolveDosPath(cwd, dos_path);
  uucode::InputFile in(source);
  std::string source_name = source.filename().string();

  uucode::DecodeState state;
  std::unique_ptr<uucode::OutputFile> out;
  std::string line, bytes;
  while (state.stage != uucode::DecodeStage::Done && state.stage != uucode::DecodeStage::Failed &&
         in.ReadLine(line)) {
    bool seeking = state.stage == uucode::DecodeStage::SeekingBegin;
    uucode::FeedLine(state, line, bytes);
    if (seeking && state.stage == uucode::DecodeStage::Data) {
      if (!uucode::IsPlainFileName(state.begin.name)) {
        throw uucode::CoderError{source_name + ": refusing to write \"" + state.begin.name +
                                 "\": not a plain file name in the current directory"};
      }
      out = std::make_unique<uucode::OutputFile>(ResolveDosPath(cwd, state.begin.name));
    }
    if (out && bytes.size() >= 4000) {
      out->Write(bytes);
      bytes.clear();
    }
  }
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
    err << "uudecode: " << e.message << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "uudecode: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace dwx
