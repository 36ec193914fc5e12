#include "roster/sheet_file.h"

#include <array>
#include <charconv>
#include <system_error>
#include <vector>

#include "common/console.h"
#include "common/derived.h"
#include "common/screen_capture.h"
#include "common/sheet.h"
#include "common/tables.h"
#include "roster/roster.h"
#include "store/store.h"
#include "sysop/visible_text.h"
#include "sysop/web_text.h"

namespace dwx {

namespace {

// Folds only A to Z, whatever the locale; bytes above 127 stay as they are and must match exactly.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The record with every text shown visibly, so that nothing in it acts on a terminal.
CharacterRecord Visible(CharacterRecord rec) {
  // This must come before the pages are drawn: a byte 3 in a name would otherwise be read as a
  // colour code by PageFromDoorOutput, which would also swallow the character after it.
  for (std::string* text : {&rec.UserName, &rec.CharacterName, &rec.Race, &rec.Height, &rec.Weight,
                            &rec.Languages[1], &rec.Languages[2]}) {
    *text = VisibleText(*text);
  }
  for (int i = 1; i <= kSpecialItemCount; ++i)
    rec.SpecialItems[i] = VisibleText(rec.SpecialItems[i]);
  return rec;
}

ConfigRecord Visible(ConfigRecord cfg) {
  cfg.BbsName = VisibleText(cfg.BbsName);
  cfg.NetworkName = VisibleText(cfg.NetworkName);
  cfg.NetworkNode = VisibleText(cfg.NetworkNode);
  return cfg;
}

// In the order in which SheetPages fills its array; SheetJson pairs the two by index.
constexpr const char* kPageNames[3] = {"statistics", "skills", "equipment"};

// The pages the door writes for the record, each as a terminal shows it.
std::array<TextPage, 3> SheetPages(const ConfigRecord& cfg, const CharacterRecord& stored) {
  ScreenCapture capture;
  Console& con = capture.con();
  const ConfigRecord shown_cfg = Visible(cfg);
  CharacterRecord rec = Visible(stored);
  RollModifiers roll{};
  // Has to run before the loop, since SkillsPage is handed roll, which starts as zeros.
  ComputeDerived(rec, roll);
  std::array<TextPage, 3> pages;
  for (int p = 0; p < 3; ++p) {
    if (p == 0) StatsPage(con, shown_cfg, rec);
    if (p == 1) SkillsPage(con, shown_cfg, rec, roll);
    if (p == 2) EquipmentPage(con, shown_cfg, rec);
    // Taken inside the loop, so that each page's output becomes a TextPage of its own.
    pages[static_cast<size_t>(p)] = PageFromDoorOutput(capture.Take());
  }
  return pages;
}

// Cuts blanks at the end only; a text of nothing but blanks becomes empty.
std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string SheetJson(const CharacterRecord& stored, const std::array<TextPage, 3>& pages) {
  CharacterRecord rec = stored;
  RollModifiers roll{};
  ComputeDerived(rec, roll);
  auto field = [](std::string_view name, const std::string& value) {
    return std::string("\"").append(name).append("\": ").append(value);
  };
  auto number = [](long v) { return std::to_string(v); };
  std::string out = "{\r\n";
  const std::vector<std::string> fields = {
      field("user", number(rec.UserNumber)),
      field("user_name", JsonString(rec.UserName)),
      field("name", JsonString(rec.CharacterName)),
      field("race", JsonString(rec.Race)),
      field("age", number(rec.Age)),
      field("height", JsonString(rec.Height)),
      field("weight", JsonString(rec.Weight)),
      field("strength", number(rec.Strength)),
      field("agility", number(rec.Agility)),
      field("intelligence", number(rec.Intelligence)),
      field("concentration", number(rec.Concentration)),
      field("charisma", number(rec.Charisma)),
      field("skill_points", number(rec.SkillPoints)),
      field("generation_points", number(rec.GenerationPoints)),
      field("damage_points", number(rec.DamagePoints)),
      field("wounds", number(rec.Wounds)),
      field("cash", number(rec.Cash)),
  };
  for (const std::string& f : fields) out += f + ",\r\n";
  out += "\"languages\": [";
  bool first = true;
  for (int i = 1; i <= 2; ++i) {
    if (rec.Languages[i].empty()) continue;
    out += (first ? "" : ", ") + JsonString(rec.Languages[i]);
    first = false;
  }
  out += "],\r\n\"skills\": [";
  first = true;
  for (int i = 1; i <= kSkillCount; ++i) {
    if (rec.SkillStatus[i] != 1 && rec.SkillStatus[i] != 2) continue;
    out += first ? "\r\n" : ",\r\n";
    first = false;
    out += "{\"name\": " + JsonString(SkillName(i)) +
           ", \"natural\": " + (rec.SkillStatus[i] == 2 ? "true" : "false") +
           ", \"level\": " + number(rec.SkillBonus[i]) +
           ", \"penalty_bonus\": " + number(rec.PenaltyBonus[i]) +
           ", \"roll_modifier\": " + number(roll[i]) + "}";
  }
  out += "],\r\n\"equipment\": [";
  first = true;
  for (int i = 1; i <= kInventorySlots; ++i) {
    const int16_t item = rec.Inventory[i];
    if (item < 1 || item > kItemCount) continue;
    out += (first ? "" : ", ") + JsonString(Trimmed(ItemCatalogue[item]));
    first = false;
  }
  out += "],\r\n\"special_items\": [";
  first = true;
  for (int i = 1; i <= kSpecialItemCount; ++i) {
    if (rec.SpecialItems[i].empty()) continue;
    out += (first ? "" : ", ") + JsonString(rec.SpecialItems[i]);
    first = false;
  }
  out += "],\r\n\"pages\": [";
  for (size_t p = 0; p < pages.size(); ++p) {
    out += p == 0 ? "\r\n" : ",\r\n";
    out += "{\"page\": \"" + std::string(kPageNames[p]) + "\", \"lines\": [";
    for (int r = 0; r < pages[p].rows(); ++r) {
      out += (r == 0 ? "\r\n" : ",\r\n") + JsonString(pages[p].Text(r));
    }
    out += "]}";
  }
  return out + "\r\n]\r\n}\r\n";
}

}  // namespace

std::optional<CharacterRecord> FindSheetCharacter(const std::filesystem::path& file,
                                                  std::string_view user) {
  std::error_code ec;
  // With the error code, exists does not throw; a path that cannot be examined counts as no file.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  int number = 0;
  const auto [end, err] = std::from_chars(user.data(), user.data() + user.size(), number);
  // The whole text must be a number from 1 to 32767. "12" is looked up as a number, while "12x",
  // "0" and "40000" are taken as names.
  const bool by_number =
      err == std::errc() && end == user.data() + user.size() && number > 0 && number <= 32767;
  const std::string wanted = Lower(user);
  std::optional<CharacterRecord> found;
  ScanRecords(file, 0, [&](int32_t, std::span<const uint8_t, kRecordSize> bytes) {
    CharacterRecord rec = DecodeCharacter(bytes);
    // User number 0 marks a free slot, which is passed over even if the name left in it matches.
    if (rec.UserNumber == 0) return false;
    // A numeric user is compared with numbers only, so a user whose BBS name is "12" is not found
    // by that name. Returning true ends the scan at the first match.
    if (by_number ? rec.UserNumber == number : Lower(rec.UserName) == wanted) {
      found = std::move(rec);
      return true;
    }
    return false;
  });
  return found;
}

std::string SheetOutput(const ConfigRecord& cfg, const CharacterRecord& rec, OutputFormat format) {
  const std::array<TextPage, 3> pages = SheetPages(cfg, rec);
  if (format == OutputFormat::kJson) return SheetJson(rec, pages);
  if (format == OutputFormat::kHtml) {
    std::string out = HtmlHead("Dustwhistler: " + VisibleText(rec.CharacterName));
    for (const TextPage& page : pages) out += "<pre>" + PageRowsHtml(page) + "</pre>\r\n";
    return out + HtmlTail();
  }
  TextPage all;
  for (size_t p = 0; p < pages.size(); ++p) {
    // One blank row between pages, none before the first or after the last.
    if (p > 0) all.AddRow();
    all.Append(pages[p]);
  }
  if (format == OutputFormat::kAns) return PageAsAns(all);
  if (format == OutputFormat::kAsc) return PageAsAsc(all);
  return PageAsUtf8(all);
}

}  // namespace dwx
