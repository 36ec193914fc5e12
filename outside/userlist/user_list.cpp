#include "outside/userlist/user_list.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"

namespace dwx::userlist {

namespace {

// Low byte first, whatever the host's order. FF FF gives 65535, which the outer cast turns into
// -1, so negative values reach the range checks in ChangeAccess.
int16_t Int16At(const uint8_t* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

std::string Describe(const IoError& e) {
  std::string text = "cannot " + e.op + " " + e.file;
  text += !e.reason.empty() ? ": " + e.reason
          : e.err != 0      ? std::string(": ") + std::strerror(e.err)
                            : std::string(": file too short");
  return text;
}

}  // namespace

NumberDat ReadNumberDat(const std::filesystem::path& dir) {
  const auto found = FindFiles(dir, names::kNumberDat);
  if (found.empty())
    throw UserListError{std::string(names::kNumberDat) + " not found in " + dir.string()};
  uint8_t bytes[6];
  try {
    File file(found.front(), FileKind::kHandOff, File::Mode::Read);
    file.ReadExact(bytes, sizeof bytes);
    file.Close();
  } catch (const IoError& e) {
    throw UserListError{Describe(e)};
  }
  return NumberDat{Int16At(bytes), Int16At(bytes + 2), Int16At(bytes + 4)};
}

uint16_t ChangeAccess(const std::filesystem::path& user_list, int16_t user, int letter_index,
                      AccessChange change) {
  if (letter_index < 0 || letter_index > 15) {
    throw UserListError{"letter index " + std::to_string(letter_index) + " is not A to P"};
  }
  try {
    // Changed in place: one name only, where a link may keep it elsewhere (platform/file_kinds.h).
    File file(user_list, FileKind::kUserList, File::Mode::ReadWrite);
    const int64_t records = file.Size() / kUserRecordSize;
    if (user <= 0 || user >= records) {
      const int64_t users = records > 0 ? records - 1 : 0;
      throw UserListError{"user " + std::to_string(user) + " is not in " + user_list.string() +
                          " (" + std::to_string(users) + (users == 1 ? " user)" : " users)")};
    }
    const int64_t offset = user * kUserRecordSize + kArOffset;
    uint8_t word[2];
    file.Seek(offset);
    file.ReadExact(word, sizeof word);
    uint16_t ar = static_cast<uint16_t>(word[0] | (word[1] << 8));
    const auto bit = static_cast<uint16_t>(1u << letter_index);
    ar = change == AccessChange::Grant ? static_cast<uint16_t>(ar | bit)
                                       : static_cast<uint16_t>(ar & ~bit);
    word[0] = static_cast<uint8_t>(ar & 0xFF);
    word[1] = static_cast<uint8_t>(ar >> 8);
    file.Seek(offset);
    file.Write(word, sizeof word);
    file.Close();
    return ar;
  } catch (const IoError& e) {
    throw UserListError{Describe(e)};
  }
}

int RunAccessStandIn(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                     AccessChange change, std::ostream& err) {
  const char* name = change == AccessChange::Grant ? "argrant" : "arrevoke";
  if (args.empty() || args.front().empty()) {
    err << name << ": usage: " << name << " <user list>\n";
    return 2;
  }
  try {
    const std::filesystem::path list = ResolveDosPath(cwd, args.front());
    if (LookAt(list, FileKind::kUserList).form == FileForm::kMissing) {
      throw UserListError{"user list " + args.front() + " not found"};
    }
    const NumberDat number = ReadNumberDat(cwd);
    ChangeAccess(list, number.user_number, number.letter_index, change);
    return 0;
  } catch (const UserListError& e) {
    err << name << ": " << e.message << "\n";
    return 1;
  }
}

}  // namespace dwx::userlist
