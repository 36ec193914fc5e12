#include "common/chain.h"

#include <charconv>
#include <string>

#include "common/console.h"
#include "common/drop_file_lines.h"
#include "common/wwiv.h"
#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"

namespace dwx {

namespace {

// A whole number after leading blanks: an optional sign and digits; the rest is ignored.
// Nothing for a line without one or with a value outside the 16-bit range.
std::optional<int16_t> ParseUserNumber(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  bool negative = false;
  if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
    negative = line.front() == '-';
    line.remove_prefix(1);
  }
  size_t digits = 0;
  while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits == 0) return std::nullopt;
  long value = 0;
  for (size_t i = 0; i < digits; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > 32768) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < -32768 || value > 32767) return std::nullopt;
  return static_cast<int16_t>(value);
}

}  // namespace

namespace {

std::optional<ChainInfo> ParseChainLines(const std::vector<std::string>& lines) {
  const std::optional<int16_t> number = ParseUserNumber(lines.empty() ? std::string() : lines[0]);
  if (!number) return std::nullopt;
  ChainInfo info;
  info.ChainUserNumber = *number;
  if (lines.size() > 1) info.ChainUserName = lines[1];
  return info;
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
  const std::string dos_name = cfg.ChainPath + "/CHAIN.TXT";
  if (!FileExists(ctx.cwd, dos_name)) {
    LogEvent(ctx, "no CHAIN.TXT at " + dos_name);
    con.WriteLine("^C6No CHAIN.TXT. Please inform sysop."_w);
    con.WriteLine("^C6Please wait...Returning to BBS...."_w);
    con.Flush();
    throw ProgramExit{kExitNormal};
  }
  const std::filesystem::path path = ResolveDosPath(ctx.cwd, dos_name);
  std::optional<ChainInfo> info = ParseChainLines(ReadDropLines(path, 2));
  if (!info) throw IoError{"read", path.string(), 0};
  SetLogUser(ctx, info->ChainUserNumber);
  return *info;
}

}  // namespace dwx
