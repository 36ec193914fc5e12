#pragma once
// One character's three sheet pages (statistics, skills, equipment) as the door shows them,
// as a file in any output format.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/character.h"
#include "common/config.h"
#include "roster/page_formats.h"

namespace dwx {

// The first record of user in the file: user is a user number, or else a user's BBS name in
// any case. Read under the shared lock; empty when there is none (or no file).
std::optional<CharacterRecord> FindSheetCharacter(const std::filesystem::path& file,
                                                  std::string_view user);

// The three pages, texts from the files shown visibly.
std::string SheetOutput(const ConfigRecord& cfg, const CharacterRecord& rec, OutputFormat format);

}  // namespace dwx
