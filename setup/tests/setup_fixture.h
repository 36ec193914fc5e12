#pragma once
// A game directory, a scripted terminal and a run of dwxsetup on them; reading the form back
// from the screen.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "common/config.h"
#include "platform/context.h"
#include "setup/setup.h"
#include "testing/scripted_terminal.h"
#include "testing/session.h"
#include "vision/keys.h"
#include "vision/terminal.h"

namespace dwx::testing {

using vision::CellBuffer;
using vision::KeyForChar;
namespace key = vision::key;

// A record with every field set, and stale bytes after some of the texts.
inline std::string SampleRecord() {
  ConfigRecord c;
  c.raw.fill(0);
  for (size_t i = 176; i < 187; ++i) c.raw[i] = static_cast<uint8_t>(0xA0 + i - 176);
  c.raw[20] = 'q';   // after the BBS name
  c.raw[102] = 'r';  // after the network name
  c.BbsName = "Dusty Trail bbs";
  c.ChainPath = "c:\\wwiv";
  c.GamePath = "c:\\doors\\dwx";
  c.NetworkName = "wildnet";
  c.NetworkNode = "12a";
  c.ArLetter = "g";
  c.DataPath = "c:\\wwiv\\data";
  c.UseAr = 1;
  c.GmPassword = "sheriff";
  const auto bytes = EncodeConfig(c);
  return std::string(bytes.begin(), bytes.end());
}

struct SetupRun {
  TempDir dir;
  ScriptedTerminal term;
  std::string output;
  EventLog* log = nullptr;  // bound to the run when set

  void WriteConfig(const std::string& bytes) { WriteFile(dir / "DWX.CFG", bytes); }
  std::string Config() const { return ReadFile(dir / "DWX.CFG"); }
  int Run() {
    Session s(dir.path());
    s.ctx.log = log;
    int code = -1;
    try {
      code = RunGuarded(s.ctx, [&](Context& c) { return RunSetupOn(c, term); });
    } catch (const ScriptEnded&) {
      ADD_FAILURE() << "the script ended before the program";
    }
    output = s.Output();
    return code;
  }
};

// The form as it shows on the 80 x 25 screen: dialog at screen column 20, row 2.
constexpr int kFormX = 20, kFormY = 2;

struct FieldPlace {
  const char* name;
  int row;  // screen row of the control
  int x;    // screen column of the control
  int width;
};
constexpr FieldPlace kFields[] = {
    {"BBS Name", kFormY + 2, kFormX + 2, 32},
    {"CHAIN.TXT Path", kFormY + 4, kFormX + 2, 32},
    {"Dustwhistler Path", kFormY + 6, kFormX + 2, 32},
    {"Network Name", kFormY + 8, kFormX + 2, 12},
    {"Node", kFormY + 10, kFormX + 2, 7},
    {"AR", kFormY + 12, kFormX + 2, 3},
    {"Data Path", kFormY + 14, kFormX + 2, 32},
    {"GM Password", kFormY + 16, kFormX + 2, 32},
};

// Which control has the focus, told from the cursor and the button faces.
inline std::string Focus(const CellBuffer& b) {
  if (b.Attr(kFormX + 15, kFormY + 19) == 0x2F) return "OK";
  if (b.Attr(kFormX + 28, kFormY + 19) == 0x2F) return "Cancel";
  if (!b.cursor_visible) return "?";
  if (b.cursor.x == kFormX + 25 + 2) return "Use AR";
  for (const auto& f : kFields)
    if (b.cursor.y == f.row) return f.name;
  return "?";
}

// The text an input line shows (its width on the form).
inline std::string Shown(const CellBuffer& b, int field_row, int width) {
  std::string s = b.Text(field_row, kFormX + 3, width - 2);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace dwx::testing
