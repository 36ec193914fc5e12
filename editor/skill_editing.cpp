/*
 * Loops over a skill list and changes SkillStatus and SkillBonus in the working record; the file
 * is not touched here. A round takes a skill number, then a level, and the level decides whether
 * the skill is set, deleted or the answer refused. Both arrays are indexed by the skill number as
 * typed, from 1, and status 0 means the character lacks the skill.
 */
#include "editor/skill_editing.h"

#include <string>
#include <string_view>

#include "common/entry.h"
#include "common/wwiv.h"

namespace dwx {

namespace {

constexpr int16_t kHighestLevel = 15;
// A skill with this status or a higher one cannot be deleted; skills given on this screen get
// status 1.
constexpr int16_t kNatural = 2;

void WriteSkillList(Console& con) {
  con.ClearScreen();
  con.WriteLine(
      "^C3 1:^C2 Agriculture   ^C3 2:^C2 Ambidexterity  ^C3 3:^C2 Archery        ^C3 4:^C2 Black Smithing"_w);
  con.WriteLine(
      "^C3 5:^C2 Climbing      ^C3 6:^C2 Con            ^C3 7:^C2 Cow Hand       ^C3 8:^C2 Demolitions"_w);
  con.WriteLine(
      "^C3 9:^C2 First Aid     ^C310:^C2 Gambling       ^C311:^C2 Hand Guns      ^C312:^C2 Hand-to-Hand Combat"_w);
  con.WriteLine(
      "^C313:^C2 Horsemanship  ^C314:^C2 Horse Riding   ^C315:^C2 Indian Customs ^C316:^C2 Law"_w);
  con.WriteLine(
      "^C317:^C2 Leadership    ^C318:^C2 Lockpicking/   ^C319:^C2 Perception     ^C320:^C2 QuickDraw"_w);
  con.WriteLine("^C2                      Safecracking"_w);
  con.WriteLine(
      "^C321:^C2 Reading and   ^C322:^C2 Rifles and     ^C323:^C2 Seduction      ^C324:^C2 Stealth"_w);
  con.WriteLine("^C2    Writing           Shotguns"_w);
  con.WriteLine(
      "^C325:^C2 Survival      ^C326:^C2 Swimming       ^C327:^C2 Teamster       ^C328:^C2 Tracking"_w);
  con.WriteLine();
  con.WriteLine(
      "^C2<^C3#^C2>^C1 of skill to update or ^C2<^C3Q^C2>^C1 to quit back to main menu."_w);
}

// A whole number beyond the 16-bit range counts by its sign, so that a huge level is refused
// rather than read as 0 (which would take the skill away).
int16_t LevelAnswer(Console& con) {
  const std::string line = con.ReadLine(255);
  const int16_t level = ParseLineNumber(line);
  if (level != 0) return level;
  // The parser's 0 can mean a typed zero, no number or one that does not fit, so the text is
  // looked at again. 99999 gives 16, which the caller refuses as above 15; 000, -99999 and words
  // give 0, the delete answer.
  size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  if (line[i] == '+') ++i;
  if (i == line.size()) return 0;
  bool nonzero = false;
  for (; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    if (line[i] != '0') nonzero = true;
  }
  return nonzero ? static_cast<int16_t>(kHighestLevel + 1) : int16_t{0};
}

}  // namespace

void EditSkills(EditorState& ed) {
  Console& con = ed.con;
  CharacterRecord& rec = ed.rec;
  for (;;) {
    WriteSkillList(con);
    const std::string answer = con.ReadLine(255);
    if (answer == "Q" || answer == "q") return;
    const int16_t n = ParseLineNumber(answer);
    // This check comes before any array access; a word or a number outside the list just draws the
    // list again.
    if (n < 1 || n > kSkillCount) continue;
    // A new skill is entered at level 1 before the level is asked, so the delete branch has to
    // clear both arrays again.
    if (rec.SkillStatus[n] == 0) {
      rec.SkillStatus[n] = 1;
      rec.SkillBonus[n] = 1;
    }
    con.WriteLine();
    con.WriteLine("^C1What Skill Level? (0 or less to delete skill)^C7"_w);
    const int16_t level = LevelAnswer(con);
    con.WriteLine();
    if (level < 1 && rec.SkillStatus[n] < kNatural) {
      rec.SkillStatus[n] = 0;
      rec.SkillBonus[n] = 0;
      con.WriteLine("^C7Skill Deleted.^C1"_w);
    } else if (level < 1) {
      con.WriteLine("^C6Cannot delete a natural skill.^C1"_w);
    } else if (level > kHighestLevel) {
      con.WriteLine("^C6Must be between 1 thru 15 or 0 or less to delete the skill.^C1"_w);
    } else {
      rec.SkillBonus[n] = level;
      con.WriteLine("^C7Skill bought."_w);
    }
    con.WriteLine();
    Pause(con);
  }
}

}  // namespace dwx
