#include "common/write_check.h"

#include "common/caller_record.h"
#include "common/wwiv.h"
#include "platform/exit.h"
#include "platform/terminal_kind.h"
#include "platform/usage.h"
#include "store/store.h"

namespace dwx {

std::vector<WriteTarget> CharacterWrites(const Context& ctx, const ConfigRecord& cfg) {
  const std::filesystem::path file = CharacterFilePath(ctx, cfg).lexically_normal();
  return {{file, FileKind::kCharacterFile}, {JournalPath(file), FileKind::kJournal}};
}

void RefuseUnwritable(Console& con, const std::vector<WriteTarget>& targets, ConfigMessages style) {
  const std::optional<std::string> line = FirstUnwritable(targets);
  if (!line) return;
  LogEvent(con.ctx(), *line);
  switch (style) {
    case ConfigMessages::Caller:
      con.WriteLine(std::string("^C6"_w) + *line);
      break;
    case ConfigMessages::Tool:
      con.TextColor(132);
      con.WriteLine(*line);
      con.TextColor(7);
      con.TextBackground(0);
      break;
    case ConfigMessages::Plain:
      con.WriteLine(*line);
      break;
  }
  con.Flush();
  // The BBS logs what a door writes on standard error; a terminal shared with the caller's line
  // shows the line once.
  if (!OutputAndErrorShared()) WriteStandard(2, *line + "\n");
  throw ProgramExit{kExitNoPermission, "a file cannot be written"};
}

}  // namespace dwx
