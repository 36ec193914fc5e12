#pragma once
// The caller's record in the node's character file: the file's name from DWX.CFG and the lookup
// of the caller's record. The records themselves are the storage engine's (store/store.h).

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/character.h"
#include "common/config.h"
#include "store/store.h"

namespace dwx {

struct Context;

// GamePath + "\G" + node + ".DAT", as the programs spell it.
std::string CharacterFileDosName(const ConfigRecord& cfg, std::string_view node);

// That name resolved against the current directory (node: NetworkNode unless given).
std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg);
std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg,
                                        std::string_view node);

// Reads records from the first until one has user_number; rec holds the last record read.
// Creates the file empty when it is missing.
CallerLookup FindCallerRecord(const Context& ctx, const ConfigRecord& cfg, int16_t user_number,
                              CharacterRecord& rec);

}  // namespace dwx
