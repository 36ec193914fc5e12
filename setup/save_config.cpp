#include <cctype>

#include "common/config.h"
#include "platform/dosname.h"
#include "platform/file.h"
#include "platform/file_names.h"
#include "setup/setup_application.h"
#include "vision/application.h"
#include "vision/button.h"
#include "vision/dialog.h"
#include "vision/label.h"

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

}  // namespace

SavedNotice::SavedNotice() : Dialog({20, 6, 60, 15}, "") {
  Add<Label>(Rect{14, 2, 25, 3}, "File Saved", this);
  Add<Button>(Rect{28, 6, 38, 8}, "~O~K", cm::Ok, true);
}

void SaveConfig(SetupState& state, Application& app) {
  Context& ctx = state.con.ctx();
  // The file made or found at start-up, opened for writing in place: a file removed or made
  // read-only since then is an error, and its name, permissions and any bytes after the
  // record stay as they are. The record goes out in one write over its first 187 bytes.
  File file(ResolveDosPath(ctx.cwd, names::kConfig), FileKind::kConfig, File::Mode::ReadWrite);
  auto bytes = EncodeConfig(state.cfg);
  Capitalise(bytes[kArLetterChar]);
  for (const Field& f : kCapitalised) {
    const size_t len = std::min<size_t>(bytes[f.offset], f.cap);
    for (size_t i = 1; i <= len; ++i) Capitalise(bytes[f.offset + i]);
  }
  state.cfg = DecodeConfig(bytes);
  file.Seek(0);
  file.Write(bytes.data(), bytes.size());
  file.Close();
  // From now on the log is in the game directory just saved.
  SetLogGameDirectory(ctx, state.cfg.GamePath);
  LogEvent(ctx, "saved " + std::string(names::kConfig));
  SavedNotice notice;
  app.ExecView(notice);  // whatever ends it only closes it
}

}  // namespace dwx
