#include "common/config.h"

#include <system_error>

#include "common/console.h"
#include "common/pstring.h"
#include "common/wwiv.h"
#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"

namespace dwx {

namespace {

struct StringField {
  std::string ConfigRecord::*member;
  size_t offset;
  size_t cap;
};

// A string takes one length byte more than its capacity: BbsName fills bytes 0 to 30, so ChainPath
// starts at 31. UseAr fills the two bytes between the end of DataPath at 142 and GmPassword at
// 145.
constexpr StringField kStringFields[] = {
    {&ConfigRecord::BbsName, 0, 30},      {&ConfigRecord::ChainPath, 31, 30},
    {&ConfigRecord::GamePath, 62, 30},    {&ConfigRecord::NetworkName, 93, 10},
    {&ConfigRecord::NetworkNode, 104, 5}, {&ConfigRecord::ArLetter, 110, 1},
    {&ConfigRecord::DataPath, 112, 30},   {&ConfigRecord::GmPassword, 145, 30},
};
constexpr size_t kUseArOffset = 143;

}  // namespace

ConfigRecord DecodeConfig(std::span<const uint8_t, kConfigSize> bytes) {
  ConfigRecord cfg;
  std::copy(bytes.begin(), bytes.end(), cfg.raw.begin());
  for (const auto& f : kStringFields) cfg.*f.member = GetPString(bytes, f.offset, f.cap);
  cfg.UseAr = GetInt16(bytes, kUseArOffset);
  return cfg;
}

std::array<uint8_t, kConfigSize> EncodeConfig(const ConfigRecord& cfg) {
  std::array<uint8_t, kConfigSize> bytes = cfg.raw;
  for (const auto& f : kStringFields) PutPString(bytes, f.offset, f.cap, cfg.*f.member);
  PutInt16(bytes, kUseArOffset, cfg.UseAr);
  return bytes;
}

std::filesystem::path FindConfigFile(const std::filesystem::path& dir) {
  const auto files = FindFiles(dir, names::kConfig);
  if (!files.empty()) return files.front();
  const std::filesystem::path other = ResolveDosPath(dir, names::kConfig);
  std::error_code ec;
  return std::filesystem::exists(other, ec) ? other : std::filesystem::path{};
}

ConfigRecord ReadConfigFile(const std::filesystem::path& path, bool writable) {
  File file(path, FileKind::kConfig, writable ? File::Mode::ReadWrite : File::Mode::Read);
  return ReadConfigFile(file);
}

ConfigRecord ReadConfigFile(File& file) {
  std::array<uint8_t, kConfigSize> bytes{};
  file.ReadExact(bytes.data(), bytes.size());
  file.Close();
  return DecodeConfig(bytes);
}

bool PutsFilesAtRoot(const std::filesystem::path& cwd, std::string_view dos_dir) {
  // Resolves a file name inside the directory and takes its parent, as an empty dos_dir only shows
  // itself as the root once "\NAME" follows it.
  const std::filesystem::path dir =
      ResolveDosPath(cwd, std::string(dos_dir) + "\\NAME").parent_path().lexically_normal();
  return dir == dir.root_path();
}

namespace {

[[noreturn]] void RefuseNotSetUp(Console& con, const ConfigRecord& cfg, ConfigMessages style) {
  Context& ctx = con.ctx();
  LogEvent(ctx, std::string(names::kConfig) + " in " + ctx.cwd.string() + ": Dustwhistler Path \"" +
                    cfg.GamePath + "\" puts the game files at the root: not set up");
  switch (style) {
    case ConfigMessages::Caller:
      con.WriteLine("^C6The game is not set up yet: the sysop must run dwxsetup."_w);
      break;
    case ConfigMessages::Tool:
      con.TextColor(132);
      con.WriteLine("The game is not set up yet: run dwxsetup here.");
      con.TextColor(7);
      con.TextBackground(0);
      break;
    case ConfigMessages::Plain:
      con.WriteLine("The game is not set up yet: run dwxsetup here.");
      break;
  }
  con.Flush();
  throw ProgramExit{kExitNotSetUp, "not set up"};
}

}  // namespace

ConfigRecord LoadConfig(Console& con, ConfigMessages style) {
  Context& ctx = con.ctx();
  const std::filesystem::path path = FindConfigFile(ctx.cwd);
  if (path.empty()) {
    LogEvent(ctx, "no " + std::string(names::kConfig) + " in " + ctx.cwd.string());
    if (style == ConfigMessages::Plain) {
      con.WriteLine("No config file.");
    } else if (style == ConfigMessages::Caller) {
      con.WriteLine("^C6No config file. Please inform sysop."_w);
      con.WriteLine("^C6Please wait...Returning to BBS...."_w);
    } else {
      con.TextColor(132);
      con.WriteLine("No config file.");
      con.TextColor(7);
      con.TextBackground(0);
      con.WriteLine();
    }
    con.Flush();
    throw ProgramExit{kExitNotSetUp, "no DWX.CFG"};
  }
  ConfigRecord cfg = ReadConfigFile(path);
  if (PutsFilesAtRoot(ctx.cwd, cfg.GamePath)) RefuseNotSetUp(con, cfg, style);
  SetLogGameDirectory(ctx, cfg.GamePath);
  return cfg;
}

}  // namespace dwx
