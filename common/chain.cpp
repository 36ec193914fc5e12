#include "common/chain.h"

#include <string>

#include "common/console.h"
#include "common/drop_file.h"
#include "common/drop_file_lines.h"
#include "common/wwiv.h"
#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_kinds.h"
#include "platform/file_names.h"

namespace dwx {

namespace {

// The caller as the BBS wrote CHAIN.TXT for the start without -D: any 16-bit user number and the
// name untrimmed. Empty when line 1 holds no such number.
std::optional<ChainInfo> ParseChainLines(const std::vector<std::string>& lines) {
  const DropFileFacts facts = ParseChainTxt(lines);
  // The range is tested before the cast, which would turn 40000 into -25536, another user's
  // number.
  if (!facts.user_number || *facts.user_number < -32768 || *facts.user_number > 32767) {
    return std::nullopt;
  }
  return ChainInfo{static_cast<int16_t>(*facts.user_number), facts.handle_as_written};
}

}  // namespace

std::optional<ChainInfo> ParseChainText(std::string_view text) {
  return ParseChainLines(SplitDropLines(text, 2));
}

ChainInfo ReadChainFile(Console& con, const ConfigRecord& cfg) {
  Context& ctx = con.ctx();
  if (ctx.session.from_drop_file) {
    SetLogUser(ctx, ctx.session.user_number);
    return ChainInfo{ctx.session.user_number, ctx.session.handle};
  }
  const std::string dos_name = cfg.ChainPath + "/" + names::kChainTxt;
  if (!FileExists(ctx.cwd, dos_name)) {
    // Not found, as a directory search finds files; what is there instead is told in the log.
    const auto why =
        KindProblem(ResolveDosPath(ctx.cwd, dos_name), FileKind::kDropFile, FileUse::kRead);
    std::string line = std::string("no ").append(names::kChainTxt).append(" at ").append(dos_name);
    if (why) line.append(": ").append(*why);
    LogEvent(ctx, line);
    con.WriteLine("^C6No CHAIN.TXT. Please inform sysop."_w);
    con.WriteLine("^C6Please wait...Returning to BBS...."_w);
    con.Flush();
    throw ProgramExit{kExitNoInput, "no CHAIN.TXT"};
  }
  const std::filesystem::path path = ResolveDosPath(ctx.cwd, dos_name);
  std::optional<ChainInfo> info = ParseChainLines(ReadDropLines(path, 2));
  if (!info) throw IoError{"read", path.string(), 0};
  SetLogUser(ctx, info->ChainUserNumber);
  return *info;
}

}  // namespace dwx
