#include "editor/navigation.h"

#include <filesystem>
#include <string>
#include <string_view>

#include "common/caller_record.h"
#include "common/entry.h"
#include "common/wwiv.h"
#include "editor/record_scan.h"
#include "platform/dosname.h"

namespace dwx {

namespace {

constexpr size_t kNodeAnswerLength = 5;

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

// The node has no character file. Reading the configuration again returns NetworkNode to its
// configured value; while a file is bound it keeps naming that file's node.
void NodeNotFound(EditorState& ed) {
  ed.con.WriteLine("Node Number Not Found!");
  ed.cfg = LoadConfig(ed.con);
  if (ed.FileBound) ed.cfg.NetworkNode = ed.BoundNode;
  ed.con.WriteLine("^C3[PAUSE]"_w);
  KeyEntry(ed.con);
}

// A partial record at the end (from an older version, or a crash) is cut off, and the sysop told.
void DropPartialRecordAndTell(EditorState& ed) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(ed.BoundFile, ec);
  if (ec || size % kRecordSize == 0 || DropPartialRecord(ed.BoundFile) == 0) return;
  ed.con.WriteLine();
  ed.con.Write("^C6A partial record at the end of "_w);
  ed.con.Write(ed.BoundFile.filename().string());
  ed.con.WriteLine(" was found and dropped.^C1"_w);
  Pause(ed.con);
}

int32_t Wrapped(int32_t index, int32_t count) {
  if (index > count - 1) return 0;
  if (index < 0) return count - 1;
  return index;
}

void Step(EditorState& ed, int32_t step) {
  if (!NeedRecord(ed)) return;
  const int32_t before = ed.EditIndex;
  ed.EditIndex = Wrapped(ed.EditIndex + step, RecordCount(ed.BoundFile));
  if (!LocateRecord(ed)) ed.EditIndex = before;
}

}  // namespace

bool NeedRecord(EditorState& ed) {
  if (ed.RecordLoaded) return true;
  ed.con.WriteLine();
  ed.con.WriteLine("^C6There is no character record to work on!^C1"_w);
  Pause(ed.con);
  return false;
}

bool LocateRecord(EditorState& ed) {
  const std::string name = CharacterFileDosName(ed.cfg, ed.cfg.NetworkNode);
  if (!FileExists(ed.con.ctx().cwd, name)) {
    NodeNotFound(ed);
    return false;
  }
  ed.FileBound = true;
  ed.BoundFile = ResolveDosPath(ed.con.ctx().cwd, name);
  ed.BoundNode = ed.cfg.NetworkNode;
  DropPartialRecordAndTell(ed);
  if (auto found = FindOccupiedRecord(ed.BoundFile, ed.EditIndex, ed.LastCommandKey == "+")) {
    ed.EditIndex = found->index;
    ed.rec = DecodeCharacter(found->bytes);
    ed.ShownRecord = found->bytes;
    ed.RecordLoaded = true;
  } else {
    ed.rec = CharacterRecord{};
    ed.RecordLoaded = false;
  }
  return true;
}

void NextRecord(EditorState& ed) { Step(ed, +1); }

void PreviousRecord(EditorState& ed) { Step(ed, -1); }

void ChangeNode(EditorState& ed) {
  ed.con.ClearScreen();
  ed.con.WriteLine();
  ed.con.WriteLine("^C1Enter the new Node number.^C7"_w);
  const std::string answer = TextEntry(ed.con, kNodeAnswerLength);
  if (answer.empty()) return;
  // Only digits name a node; anything else never reaches a file name.
  if (!AllDigits(answer)) {
    NodeNotFound(ed);
    return;
  }
  const int32_t before = ed.EditIndex;
  ed.cfg.NetworkNode = answer;
  ed.EditIndex = 0;
  if (!LocateRecord(ed)) ed.EditIndex = before;
}

}  // namespace dwx
