#pragma once
// A plain application on a scripted terminal, and a small dialog to run on it.

#include <memory>

#include "testing/scripted_terminal.h"
#include "vision/application.h"
#include "vision/button.h"
#include "vision/colors.h"
#include "vision/dialog.h"
#include "vision/input_line.h"
#include "vision/keys.h"
#include "vision/label.h"
#include "vision/radio_buttons.h"

namespace dwx::vision::testing {

using dwx::testing::ScriptedTerminal;
using dwx::testing::ScriptEnded;

struct Rig {
  explicit Rig(int width = 80, int height = 25) : term(width, height), app(term) { app.Build(); }
  ScriptedTerminal term;
  Application app;
};

// A label, two input lines, radio buttons, OK (default) and Cancel, in that order.
struct SampleDialog {
  SampleDialog() : dialog({10, 2, 50, 14}, "Sample") {
    label = dialog.Add<Label>(Rect{1, 1, 8, 2}, "Name", &dialog);
    first = dialog.Add<InputLine>(Rect{2, 2, 14, 3}, 10);
    second = dialog.Add<InputLine>(Rect{2, 4, 7, 5}, 8);
    radio = dialog.Add<RadioButtons>(Rect{20, 2, 30, 4}, std::vector<std::string>{"~Y~es", "~N~o"});
    ok = dialog.Add<Button>(Rect{5, 8, 15, 10}, "~O~K", cm::Ok, true);
    cancel = dialog.Add<Button>(Rect{20, 8, 30, 10}, "~C~ancel", cm::Cancel);
    first->Focus();
  }
  Dialog dialog;
  Label* label;
  InputLine *first, *second;
  RadioButtons* radio;
  Button *ok, *cancel;
};

}  // namespace dwx::vision::testing
