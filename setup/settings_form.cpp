#include "setup/settings_form.h"

#include "setup/setup_application.h"
#include "vision/application.h"
#include "vision/button.h"
#include "vision/keys.h"
#include "vision/label.h"
#include "vision/radio_buttons.h"

namespace dwx {

using namespace vision;

namespace {

// Whether a replacement depends on a button having the focus.
enum class When { Always, OnButton, NotOnButton };

struct Replacement {
  uint16_t key;
  uint16_t becomes;
  When when;
};

// Tried in this order; a key is replaced at most once.
constexpr Replacement kReplacements[] = {
    {key::Enter, key::Tab, When::NotOnButton},    {key::Home, key::ShiftTab, When::OnButton},
    {key::End, key::Tab, When::OnButton},         {key::PgDn, key::Tab, When::Always},
    {key::PgUp, key::ShiftTab, When::Always},     {key::Right, key::Tab, When::OnButton},
    {key::Up, key::ShiftTab, When::Always},       {key::Left, key::ShiftTab, When::OnButton},
    {key::Down, key::Tab, When::Always},          {key::Backspace, key::ShiftTab, When::OnButton},
    {key::AltSpace, key::ShiftTab, When::Always}, {key::Space, key::Tab, When::OnButton},
};

// The rule for Space goes through IsSpace, not one exact key code.
bool Matches(uint16_t rule_key, uint16_t code) {
  return rule_key == key::Space ? IsSpace(code) : rule_key == code;
}

// A caption one row high, as wide as its text and one blank column each side.
Rect Caption(int x, int y, std::string_view text) {
  // For the 14 characters of "AR for RPG Sub" at x = 1, the right edge is 1 + 14 + 2 = 17.
  return {x, y, x + static_cast<int>(text.size()) + 2, y + 1};
}

}  // namespace

void SetupDialog::HandleEvent(Event& event) {
  if (event.type == EventType::Key) {
    const bool on_button = dynamic_cast<Button*>(current()) != nullptr;
    for (const auto& r : kReplacements) {
      // For the two conditional kinds, the rule's wish for a button must equal the fact. Enter in
      // a field becomes Tab; on a button it stays Enter and can press it.
      const bool applies = r.when == When::Always || (r.when == When::OnButton) == on_button;
      if (applies && Matches(r.key, event.key)) {
        event.key = r.becomes;
        break;
      }
    }
  }
  Dialog::HandleEvent(event);
  // A command that Dialog leaves unhandled ends here and goes no further.
  if (event.type == EventType::Command) event.Clear();
}

// The order and capacities of the inputs must follow the record, as the form's data is its leading
// bytes. A line takes its capacity plus a length byte: the fields start at 0, 31, 62, 93, 104, 110
// and 112, the radio buttons at 143 and the password at 145.
std::unique_ptr<SetupDialog> MakeSettingsForm(InputLine** first_field) {
  auto d = std::make_unique<SetupDialog>(Rect{20, 1, 60, 23}, "Setup");
  SetupDialog* self = d.get();
  auto caption = [&](Rect r, const char* text) { d->Add<Label>(r, text, self); };
  auto line = [&](Rect r, size_t cap) { return d->Add<InputLine>(r, cap); };

  caption({1, 1, 11, 2}, "BBS Name");
  InputLine* bbs = line({2, 2, 34, 3}, 30);
  caption({1, 3, 35, 4}, "CHAIN.TXT Path (No slash on end)");
  line({2, 4, 34, 5}, 30);
  caption({1, 5, 38, 6}, "Dustwhistler Path (No slash on end)");
  line({2, 6, 34, 7}, 30);
  caption({1, 7, 18, 8}, "Network Name");
  line({2, 8, 14, 9}, 10);
  caption(Caption(1, 9, "Network Node Number"), "Network Node Number");
  line({2, 10, 9, 11}, 5);
  caption(Caption(1, 11, "AR for RPG Sub"), "AR for RPG Sub");
  line({2, 12, 5, 13}, 1);
  caption({1, 13, 39, 14}, "Data Directory Path (No Slash On End)");
  line({2, 14, 34, 15}, 30);
  caption({24, 8, 33, 9}, "Use AR?");
  d->Add<RadioButtons>(Rect{25, 9, 34, 11}, std::vector<std::string>{"~Y~es", "~N~o"});
  caption({1, 15, 14, 16}, "GM Password");
  d->Add<MaskedInputLine>(Rect{2, 16, 34, 17}, 30, '*');
  d->Add<Button>(Rect{15, 19, 25, 21}, "~O~K", cm::Ok, true);
  d->Add<Button>(Rect{28, 19, 38, 21}, "~C~ancel", cm::Cancel, false);
  // The dialog owns the field, so the pointer is good only while the dialog lives. Callers may
  // pass null.
  if (first_field) *first_field = bbs;
  return d;
}

void EditSettings(SetupState& state, Application& app) {
  InputLine* first = nullptr;
  auto form = MakeSettingsForm(&first);
  // The form works on this copy, so cancelling leaves state.cfg alone. Bytes beyond kFormDataSize
  // are not handed to the form and are decoded again as they were.
  auto bytes = EncodeConfig(state.cfg);
  first->Focus();
  // Loaded from the record, run, and read back unless cancelled.
  if (app.ExecuteDialog(*form, std::span<uint8_t>(bytes.data(), kFormDataSize)) != cm::Cancel)
    state.cfg = DecodeConfig(bytes);
}

}  // namespace dwx
