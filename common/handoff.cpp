#include "common/handoff.h"

#include <cerrno>
#include <charconv>
#include <string>

#include "common/console.h"
#include "common/pstring.h"
#include "platform/context.h"
#include "platform/dir_lock.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_names.h"

namespace dwx {

int16_t LetterIndex(const std::string& ar_letter) {
  if (ar_letter.size() == 1 && ar_letter[0] >= 'A' && ar_letter[0] <= 'P') {
    return static_cast<int16_t>(ar_letter[0] - 'A');
  }
  return 0;
}

int16_t NodeNumber(const std::string& network_node) {
  std::string_view text = network_node;
  // std::from_chars accepts a minus sign but no plus, so a plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return 0;
  int16_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "12a" gives 0, and so does 40000, which is out of the
  // 16-bit range.
  if (ec != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::array<uint8_t, 6> EncodeNumberDat(int16_t user_number, const ConfigRecord& cfg) {
  std::array<uint8_t, 6> bytes{};
  PutInt16(bytes, 0, user_number);
  PutInt16(bytes, 2, LetterIndex(cfg.ArLetter));
  PutInt16(bytes, 4, NodeNumber(cfg.NetworkNode));
  return bytes;
}

void AccessHandOff(Console& con, const ConfigRecord& cfg, HandOffMode mode, int16_t user_number) {
  Context& ctx = con.ctx();
  const std::string program =
      cfg.GamePath + "\\" + (mode == HandOffMode::Grant ? names::kArGrant : names::kArRevoke);
  if (!FileExists(ctx.cwd, program)) return;

  const std::filesystem::path number_dat = ResolveDosPath(ctx.cwd, names::kNumberDat);
  // Every node hands off through the one NUMBER.DAT of the game directory: one at a time, from
  // writing it to removing it.
  const DirectoryLock one_node_at_a_time(ctx.cwd, locks::kHandOff);
  {
    const auto bytes = EncodeNumberDat(user_number, cfg);
    // Never through a link or into a second name of another file (platform/file_kinds.h).
    File file(number_dat, FileKind::kHandOff, File::Mode::Create);
    file.Write(bytes.data(), bytes.size());
    file.Close();
  }
  con.Flush();
  ctx.launcher.Run(ctx.cwd, program, cfg.DataPath + "\\" + names::kUserList);
  try {
    RemoveFile(number_dat);
  } catch (const IoError& e) {
    if (e.err != ENOENT) throw;  // the program may have removed it already
  }
}

}  // namespace dwx
