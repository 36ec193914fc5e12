#pragma once
// The BBS user list USER.LST: 1024-byte records, record n for user n (record 0 unused), the
// 16-bit access-restriction word ar at offset 706 (bit i = letter 'A' + i). And NUMBER.DAT, which
// tells the access stand-ins whose letter to change.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace dwx::userlist {

constexpr int64_t kUserRecordSize = 1024;
constexpr int64_t kArOffset = 706;

struct NumberDat {
  int16_t user_number = 0;
  int16_t letter_index = 0;
  int16_t node_number = 0;
};

// A failure the stand-ins report on standard error; nothing has been changed.
struct UserListError {
  std::string message;
};

enum class AccessChange { Grant, Revoke };

// NUMBER.DAT from dir (the name found case-insensitively).
NumberDat ReadNumberDat(const std::filesystem::path& dir);

// Sets or clears bit letter_index of user's ar word in the list. Returns the new word.
uint16_t ChangeAccess(const std::filesystem::path& user_list, int16_t user, int letter_index,
                      AccessChange change);

// The whole stand-in: args are the command-line words after the program name (the first names
// the user list, a DOS path resolved against cwd). Reports failures on err. Returns the exit code.
int RunAccessStandIn(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                     AccessChange change, std::ostream& err);

}  // namespace dwx::userlist
