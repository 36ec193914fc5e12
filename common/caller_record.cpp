#include "common/caller_record.h"

#include <optional>

#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/file_names.h"

namespace dwx {

std::string CharacterFileDosName(const ConfigRecord& cfg, std::string_view node) {
  std::string dos_name = cfg.GamePath;
  return dos_name.append("\\").append(names::CharacterFileName(node));
}

std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg) {
  return CharacterFilePath(ctx, cfg, cfg.NetworkNode);
}

std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg,
                                        std::string_view node) {
  return ResolveDosPath(ctx.cwd, CharacterFileDosName(cfg, node));
}

CallerLookup FindCallerRecord(const Context& ctx, const ConfigRecord& cfg, int16_t user_number,
                              CharacterRecord& rec) {
  const std::string dos_name = CharacterFileDosName(cfg, cfg.NetworkNode);
  const std::filesystem::path path = ResolveDosPath(ctx.cwd, dos_name);
  if (!FileExists(ctx.cwd, dos_name)) {
    CreateCharacterFile(path);
    return {};
  }
  std::optional<RecordBytes> last;
  const CallerLookup lookup = FindUserRecord(path, user_number, last);
  if (last) rec = DecodeCharacter(*last);
  return lookup;
}

}  // namespace dwx
