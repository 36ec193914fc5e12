#pragma once
// The "Setup" form (F1): every field of DWX.CFG in one dialog.

#include "vision/dialog.h"
#include "vision/input_line.h"

namespace dwx {

// The standard dialog with the form's own keys: Enter, the cursor keys, Space and Backspace
// step through the fields; commands that survive the dialog's handling are dropped, so the
// application's keys do nothing while the form is open.
class SetupDialog : public vision::Dialog {
 public:
  SetupDialog(const vision::Rect& bounds, std::string title) : Dialog(bounds, std::move(title)) {}
  void HandleEvent(vision::Event& event) override;
};

// The form with its 20 controls, not yet loaded. first_field receives the BBS Name line.
std::unique_ptr<SetupDialog> MakeSettingsForm(vision::InputLine** first_field);

// The record's bytes 0 to 175 are the form's data.
constexpr size_t kFormDataSize = 176;

}  // namespace dwx
