#include "roster/roster.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "common/caller_record.h"
#include "common/derived.h"
#include "common/tables.h"
#include "platform/dosname.h"
#include "platform/file_names.h"
#include "sysop/visible_text.h"
#include "sysop/web_text.h"

namespace dwx {

namespace {

// Columns of a roster row on an 80-column screen (none reaches the last column).
constexpr int kRankEnd = 4;                  // right-aligned, ending here
constexpr int kNameAt = 6, kNameWidth = 20;  // a longer name has rows of its own
constexpr int kLongNameWidth = kPageColumns - 1 - kNameAt;
constexpr int kRaceAt = 27, kRaceWidth = 13;
constexpr int kCashEnd = 46;
constexpr int kDamageEnd = 51;
constexpr int kSkillsAt = 53, kSkillsWidth = 26;

// Colours as PC text attributes.
constexpr uint8_t kFrame = 6, kTitle = 14, kSubtitle = 15, kNote = 3, kSection = 11, kHeading = 3,
                  kRule = 8, kRank = 8, kName = 15, kRace = 2, kCash = 14, kDamage = 12,
                  kSkills = 7;
constexpr uint8_t kDoubleRule = 0xCD, kSingleRule = 0xC4;

// Changes only A to Z and ignores the locale, so code page 437 letters above 127 keep their values
// and the sort order is the same on every system.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view NameOf(const RosterKey& k) { return {k.name.data(), k.name_size}; }

// By the key from the highest, then by name in any case, then by user number and place.
bool InOrder(const RosterKey& a, const RosterKey& b) {
  if (a.key != b.key) return a.key > b.key;
  if (NameOf(a) != NameOf(b)) return NameOf(a) < NameOf(b);
  if (a.user != b.user) return a.user < b.user;
  return a.place < b.place;
}

int16_t SkillLevel(const CharacterRecord& rec, int skill) {
  const bool had = rec.SkillStatus[skill] == 1 || rec.SkillStatus[skill] == 2;
  return had ? rec.SkillBonus[skill] : 0;
}

RosterKey KeyOf(const CharacterRecord& rec, int32_t place, const RosterOrder& order) {
  RosterKey k;
  k.place = place;
  k.user = rec.UserNumber;
  if (order.key == RosterOrder::Key::kCash) k.key = rec.Cash;
  if (order.key == RosterOrder::Key::kSkill) k.key = SkillLevel(rec, order.skill);
  const std::string name = Lower(rec.CharacterName);
  k.name_size = static_cast<uint8_t>(std::min(name.size(), k.name.size()));
  std::copy_n(name.begin(), k.name_size, k.name.begin());
  return k;
}

RosterEntry EntryOf(CharacterRecord rec) {
  RollModifiers roll{};
  ComputeDerived(rec, roll);
  RosterEntry e;
  e.user = rec.UserNumber;
  e.name = std::move(rec.CharacterName);
  e.race = std::move(rec.Race);
  e.cash = rec.Cash;
  e.damage_points = rec.DamagePoints;
  for (int i = 1; i <= kSkillCount; ++i) e.level[i] = SkillLevel(rec, i);
  return e;
}

// The bulletin's bytes on their way out, handed on a piece at a time.
class Spool {
 public:
  explicit Spool(const BulletinPut& put) : put_(put) {}
  std::string& text() { return text_; }
  // Hands on what has gathered once it is a piece.
  void Spill() {
    if (text_.size() >= kPiece) Flush();
  }
  void Flush() {
    if (!text_.empty()) put_(text_);
    text_.clear();
  }

 private:
  static constexpr size_t kPiece = 64 * 1024;
  const BulletinPut& put_;
  std::string text_;
};

// A page in a screen format that goes out a row at a time: rows are written in order, and a row
// is encoded once a later one is begun (or at End), so that only one row is held.
class PageOut {
 public:
  PageOut(OutputFormat format, Spool& spool) : encoder_(format), spool_(spool) {
    encoder_.Begin(spool_.text());
  }
  void Put(int row, int col, std::string_view text, uint8_t attr) {
    At(row).Put(0, col, text, attr);
  }
  void Fill(int row, uint8_t ch, uint8_t attr) { At(row).Fill(0, ch, attr); }
  void End() {
    if (row_ >= 0) encoder_.Row(line_.row(0), spool_.text());
    encoder_.End(spool_.text());
  }

 private:
  // The row being made; the ones before it go out, rows never written as blank ones.
  TextPage& At(int row) {
    for (; row_ < row; ++row_) {
      if (row_ >= 0) encoder_.Row(line_.row(0), spool_.text());
      line_ = TextPage();
      line_.AddRow();
    }
    spool_.Spill();
    return line_;
  }

  PageEncoder encoder_;
  Spool& spool_;
  TextPage line_;
  int row_ = -1;
};

// The limit of five digits keeps std::stol in ReadRoster within range. The digit test drops other
// files that fit the wildcard: GAME.DAT would give "AME".
bool IsNode(std::string_view digits) {
  return !digits.empty() && digits.size() <= 5 &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Cut(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// Adds skills in BestSkills order until one does not fit whole; later, shorter ones are not tried.
// The first is cut to the width instead of being left out. At width 26, a 12-character item
// followed by one of 13 would need 12 + 2 + 13 = 27, so only the first is shown.
std::string SkillsText(const RosterEntry& entry, const RosterOrder& order, size_t width) {
  std::string out;
  for (int skill : BestSkills(entry, order)) {
    std::string item = std::string(SkillName(skill)) + " " + std::to_string(entry.level[skill]);
    if (out.empty()) {
      out = Cut(item, width);
    } else if (out.size() + 2 + item.size() <= width) {
      out += ", " + item;
    } else {
      break;
    }
  }
  return out;
}

std::string OrderText(const RosterOrder& order) {
  switch (order.key) {
    case RosterOrder::Key::kName:
      return "name";
    case RosterOrder::Key::kCash:
      return "cash";
    case RosterOrder::Key::kSkill:
      break;
  }
  return std::string(SkillName(order.skill));
}

std::string DateText(const LocalDateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hours,
                t.minutes);
  return text;
}

std::string SectionTitle(const RosterSection& bbs, const ConfigRecord& cfg) {
  const std::string where = VisibleText(cfg.NetworkName) + " @" + VisibleText(bbs.node);
  if (bbs.own) return VisibleText(cfg.BbsName) + ", " + where;
  return "Node " + VisibleText(bbs.node) + ", " + where;
}

std::string Title(const ConfigRecord& cfg, bool league) {
  return league ? "Riders of the " + VisibleText(cfg.NetworkName) + " league"
                : "Riders of " + VisibleText(cfg.BbsName);
}

void PutCentred(PageOut& page, int row, const std::string& text, uint8_t attr) {
  const int width = static_cast<int>(std::min<size_t>(text.size(), kPageColumns - 1));
  page.Put(row, (kPageColumns - 1 - width) / 2, text.substr(0, static_cast<size_t>(width)), attr);
}

void PutRight(PageOut& page, int row, int end, const std::string& text, uint8_t attr) {
  page.Put(row, end + 1 - static_cast<int>(text.size()), text, attr);
}

size_t RosterPage(const std::vector<RosterSection>& sections, const ConfigRecord& cfg,
                  const RosterOrder& order, OutputFormat format, bool league,
                  const LocalDateTime& now, Spool& spool) {
  PageOut page(format, spool);
  int row = 0;
  page.Fill(row++, kDoubleRule, kFrame);
  PutCentred(page, row++, "D U S T W H I S T L E R", kTitle);
  PutCentred(page, row++, Title(cfg, league), kSubtitle);
  PutCentred(page, row++, "Sorted by " + OrderText(order) + ", " + DateText(now), kNote);
  page.Fill(row++, kDoubleRule, kFrame);
  size_t shown = 0;
  for (const RosterSection& bbs : sections) {
    ++row;
    std::string title = " ";
    title.append(SectionTitle(bbs, cfg)).append(" ");
    page.Fill(row, kSingleRule, kRule);
    page.Put(row++, 2, Cut(title, kPageColumns - 5), kSection);
    page.Put(row, 0, "    #", kHeading);
    page.Put(row, kNameAt, "Character", kHeading);
    page.Put(row, kRaceAt, "Race/Tribe", kHeading);
    PutRight(page, row, kCashEnd, "Cash", kHeading);
    PutRight(page, row, kDamageEnd, "DP", kHeading);
    page.Put(row++, kSkillsAt, "Best skills", kHeading);
    RosterRiders riders(bbs.file, order);
    int rank = 0;
    for (RosterEntry e; riders.Next(e);) {
      PutRight(page, row, kRankEnd, std::to_string(++rank), kRank);
      // A name is shown whole: one too long for its column takes the row, and the rest of the
      // entry goes on the next.
      const std::string name = VisibleText(e.name);
      if (name.size() <= kNameWidth) {
        page.Put(row, kNameAt, name, kName);
      } else {
        for (size_t at = 0; at < name.size(); at += kLongNameWidth)
          page.Put(row++, kNameAt, name.substr(at, kLongNameWidth), kName);
      }
      page.Put(row, kRaceAt, Cut(VisibleText(e.race), kRaceWidth), kRace);
      PutRight(page, row, kCashEnd, std::to_string(e.cash), kCash);
      PutRight(page, row, kDamageEnd, std::to_string(e.damage_points), kDamage);
      page.Put(row++, kSkillsAt, VisibleText(SkillsText(e, order, kSkillsWidth)), kSkills);
    }
    // Where the rows would have begun: nothing was written there.
    if (rank == 0) page.Put(row++, kNameAt, "No riders yet.", kSkills);
    shown += static_cast<size_t>(rank);
  }
  ++row;
  page.Fill(row, kDoubleRule, kFrame);
  page.End();
  return shown;
}

size_t RosterHtml(const std::vector<RosterSection>& sections, const ConfigRecord& cfg,
                  const RosterOrder& order, bool league, const LocalDateTime& now, Spool& spool) {
  const std::string title = Title(cfg, league);
  std::string& out = spool.text();
  out += HtmlHead(
      "Dustwhistler: " + title,
      "h1 { color: #ffff55; letter-spacing: 0.3em; text-align: center; }\r\n"
      "h2 { color: #ffffff; text-align: center; }\r\n"
      "h3 { color: #55ffff; border-bottom: 1px solid #555555; }\r\n"
      "p.note { color: #00aaaa; text-align: center; }\r\n"
      "table { border-collapse: collapse; margin-bottom: 2em; }\r\n"
      "th { color: #00aaaa; text-align: left; padding: 0 1em 0 0; }\r\n"
      "td { padding: 0 1em 0 0; }\r\n"
      "td.num, th.num { text-align: right; }\r\n"
      "td.name { color: #ffffff; } td.race { color: #00aa00; } td.cash { color: #ffff55; }\r\n"
      "td.dp { color: #ff5555; } td.rank { color: #555555; }\r\n");
  out += "<h1>DUSTWHISTLER</h1>\r\n<h2>" + HtmlText(title) + "</h2>\r\n";
  out += "<p class=\"note\">Sorted by " + HtmlText(OrderText(order)) + ", " + DateText(now) +
         "</p>\r\n";
  size_t shown = 0;
  for (const RosterSection& bbs : sections) {
    out += "<div class=\"bbs\">\r\n<h3>" + HtmlText(SectionTitle(bbs, cfg)) + "</h3>\r\n";
    out +=
        "<table>\r\n<thead><tr><th class=\"num\">#</th><th>Character</th><th>Race/Tribe</th>"
        "<th class=\"num\">Cash</th><th class=\"num\">Damage points</th><th>Best skills</th>"
        "</tr></thead>\r\n<tbody>\r\n";
    RosterRiders riders(bbs.file, order);
    int rank = 0;
    for (RosterEntry e; riders.Next(e);) {
      out += "<tr><td class=\"num rank\">" + std::to_string(++rank) + "</td><td class=\"name\">" +
             HtmlText(VisibleText(e.name)) + "</td><td class=\"race\">" +
             HtmlText(VisibleText(e.race)) + "</td><td class=\"num cash\">" +
             std::to_string(e.cash) + "</td><td class=\"num dp\">" +
             std::to_string(e.damage_points) + "</td><td>" + HtmlText(SkillsText(e, order, 1000)) +
             "</td></tr>\r\n";
      spool.Spill();
    }
    out += "</tbody>\r\n</table>\r\n";
    if (rank == 0) out += "<p>No riders yet.</p>\r\n";
    out += "</div>\r\n";
    shown += static_cast<size_t>(rank);
  }
  out += HtmlTail();
  return shown;
}

size_t RosterJson(const std::vector<RosterSection>& sections, const ConfigRecord& cfg,
                  const RosterOrder& order, bool league, const LocalDateTime& now, Spool& spool) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day,
                now.hours, now.minutes, now.seconds);
  std::string& out = spool.text();
  out += "{\r\n\"game\": \"Dustwhistler\",\r\n\"updated\": \"" + std::string(stamp) +
         "\",\r\n\"network\": " + JsonString(cfg.NetworkName) +
         ",\r\n\"league\": " + (league ? "true" : "false") +
         ",\r\n\"sort\": " + JsonString(OrderText(order)) + ",\r\n\"bbses\": [";
  bool first_bbs = true;
  size_t shown = 0;
  for (const RosterSection& bbs : sections) {
    out += first_bbs ? "\r\n" : ",\r\n";
    first_bbs = false;
    out += "{\"node\": " + JsonString(bbs.node) + ", \"own\": " + (bbs.own ? "true" : "false");
    if (bbs.own) out += ", \"name\": " + JsonString(cfg.BbsName);
    out += ", \"characters\": [";
    RosterRiders riders(bbs.file, order);
    int rank = 0;
    for (RosterEntry e; riders.Next(e);) {
      out += rank == 0 ? "\r\n" : ",\r\n";
      out += "{\"rank\": " + std::to_string(++rank) + ", \"name\": " + JsonString(e.name) +
             ", \"race\": " + JsonString(e.race) + ", \"cash\": " + std::to_string(e.cash) +
             ", \"damage_points\": " + std::to_string(e.damage_points) + ", \"skills\": [";
      bool first_skill = true;
      for (int skill : BestSkills(e, order)) {
        if (!first_skill) out += ", ";
        first_skill = false;
        out += "{\"name\": " + JsonString(SkillName(skill)) +
               ", \"level\": " + std::to_string(e.level[skill]) + "}";
      }
      out += "]}";
      spool.Spill();
    }
    out += "]}";
    shown += static_cast<size_t>(rank);
  }
  out += "\r\n]\r\n}\r\n";
  return shown;
}

}  // namespace

// The number indexes SkillTable directly and is not range-checked, so callers must pass 1 to
// kSkillCount. The result is a view, shortened at its end without changing the table.
std::string_view SkillName(int skill) {
  std::string_view name = SkillTable[static_cast<size_t>(skill)];
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

// Sets the order only when it returns true. A number must be written without leading zeros, as it
// is compared as text: "7" picks skill 7, while "07" does not equal "7".
bool ParseRosterOrder(std::string_view text, RosterOrder& order) {
  const std::string wanted = Lower(text);
  if (wanted == "name" || wanted == "cash") {
    order = {wanted == "name" ? RosterOrder::Key::kName : RosterOrder::Key::kCash, 0};
    return true;
  }
  for (int i = 1; i <= kSkillCount; ++i) {
    if (wanted == Lower(SkillName(i)) || wanted == std::to_string(i)) {
      order = {RosterOrder::Key::kSkill, i};
      return true;
    }
  }
  return false;
}

RosterRiders::RosterRiders(std::filesystem::path file, const RosterOrder& order)
    : file_(std::move(file)) {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  keys_.reserve(static_cast<size_t>(RecordCount(file_)));
  ScanRecords(file_, 0, [&](int32_t place, std::span<const uint8_t, kRecordSize> bytes) {
    if (UserNumberOf(bytes) == 0) return false;
    keys_.push_back(KeyOf(DecodeCharacter(bytes), place, order));
    return false;
  });
  keys_.shrink_to_fit();
  std::sort(keys_.begin(), keys_.end(), InOrder);
}

bool RosterRiders::Next(RosterEntry& entry) {
  constexpr size_t kAtOnce = 256;
  while (ready_.empty() && next_ < keys_.size()) {
    const size_t n = std::min(kAtOnce, keys_.size() - next_);
    std::vector<int32_t> places(n);
    for (size_t i = 0; i < n; ++i) places[i] = keys_[next_ + i].place;
    size_t k = next_;
    ReadRecordsAt(file_, places, [&](int32_t place, std::span<const uint8_t, kRecordSize> bytes) {
      while (keys_[k].place != place) ++k;  // places the file no longer holds were passed over
      if (UserNumberOf(bytes) == keys_[k].user) ready_.push_back(EntryOf(DecodeCharacter(bytes)));
      ++k;
      return false;
    });
    next_ += n;
  }
  if (ready_.empty()) return false;
  entry = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

std::vector<RosterSection> RosterSections(const std::filesystem::path& cwd, const ConfigRecord& cfg,
                                          bool league) {
  std::vector<RosterSection> sections;
  sections.push_back(
      {cfg.NetworkNode, true, ResolveDosPath(cwd, CharacterFileDosName(cfg, cfg.NetworkNode))});
  if (!league) return sections;
  std::vector<RosterSection> others;
  for (const std::filesystem::path& file :
       FindFiles(cwd, cfg.GamePath + "\\" + names::kCharacterFiles)) {
    const std::string name = file.filename().string();
    const std::string node = name.substr(1, name.size() - 5);
    if (!IsNode(node) || node == cfg.NetworkNode) continue;
    others.push_back({node, false, file});
  }
  std::sort(others.begin(), others.end(), [](const RosterSection& a, const RosterSection& b) {
    return std::stol(a.node) < std::stol(b.node) ||
           (std::stol(a.node) == std::stol(b.node) && a.node < b.node);
  });
  for (RosterSection& section : others) sections.push_back(std::move(section));
  return sections;
}

// Sorted by skill 5, levels of 40 in skill 3, 10 in skill 5 and 40 in skill 9 give 5, 3, 9: the
// chosen skill leads despite its low level, and the stable sort keeps 3 before 9. If skill 5 had
// level 0 it would not be in the list at all.
std::vector<int> BestSkills(const RosterEntry& entry, const RosterOrder& order) {
  std::vector<int> skills;
  for (int i = 1; i <= kSkillCount; ++i) {
    if (entry.level[i] > 0) skills.push_back(i);
  }
  std::stable_sort(skills.begin(), skills.end(), [&](int a, int b) {
    const bool fa = order.key == RosterOrder::Key::kSkill && a == order.skill;
    const bool fb = order.key == RosterOrder::Key::kSkill && b == order.skill;
    if (fa != fb) return fa;
    return entry.level[a] > entry.level[b];
  });
  return skills;
}

size_t WriteRosterBulletin(const std::vector<RosterSection>& sections, const ConfigRecord& cfg,
                           const RosterOrder& order, OutputFormat format, bool league,
                           const LocalDateTime& now, const BulletinPut& put) {
  Spool spool(put);
  size_t shown = 0;
  switch (format) {
    case OutputFormat::kHtml:
      shown = RosterHtml(sections, cfg, order, league, now, spool);
      break;
    case OutputFormat::kJson:
      shown = RosterJson(sections, cfg, order, league, now, spool);
      break;
    case OutputFormat::kAns:
    case OutputFormat::kAsc:
    case OutputFormat::kUtf8:
      shown = RosterPage(sections, cfg, order, format, league, now, spool);
      break;
  }
  spool.Flush();
  return shown;
}

}  // namespace dwx
