#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "common/config.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/vision/application.h"
#include "platform/vision/button.h"
#include "platform/vision/dialog.h"
#include "platform/vision/label.h"
#include "setup/setup_application.h"

namespace dwx {

using namespace vision;

namespace {

// Length-prefixed fields whose characters Save turns into capitals: offset and capacity.
struct Field {
  size_t offset, cap;
};
constexpr Field kCapitalised[] = {{112, 30}, {31, 30}, {62, 30}, {145, 30}};
constexpr size_t kArLetterChar = 111;

void Capitalise(uint8_t& c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
}

void ShowSavedNotice(Application& app) {
  Dialog notice({20, 6, 60, 15}, "");
  notice.Add<Label>(Rect{14, 2, 25, 3}, "File Saved", &notice);
  notice.Add<Button>(Rect{28, 6, 38, 8}, "~O~K", cm::Ok, true);
  app.ExecView(notice);
}

// Writes bytes and then whatever the old file holds past the record into a new file beside it,
// and renames that over the old one: a failure leaves the old file whole, never a torn record.
void ReplaceConfigFile(const std::filesystem::path& path, const std::array<uint8_t, kConfigSize>& bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  File old(path, File::Mode::Read);
  try {
    File out(temp, File::Mode::Create);
    out.Write(bytes.data(), bytes.size());
    const int64_t size = old.Size();
    if (size > static_cast<int64_t>(kConfigSize)) {
      old.Seek(static_cast<int64_t>(kConfigSize));
      std::array<char, 4096> chunk;
      while (size_t n = old.Read(chunk.data(), chunk.size())) out.Write(chunk.data(), n);
    }
    out.Sync();
    out.Close();
    RenameFile(temp, path);
  } catch (const IoError&) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
}

}  // namespace

void SaveConfig(SetupState& state, Application& app) {
  const auto path = ResolveDosPath(state.ctx.cwd, "DWX.CFG");
  auto bytes = EncodeConfig(state.config);
  Capitalise(bytes[kArLetterChar]);
  for (const Field& f : kCapitalised) {
    const size_t len = std::min<size_t>(bytes[f.offset], f.cap);
    for (size_t i = 1; i <= len; ++i) Capitalise(bytes[f.offset + i]);
  }
  state.config = DecodeConfig(bytes);
  ReplaceConfigFile(path, bytes);
  ShowSavedNotice(app);
}

}  // namespace dwx
