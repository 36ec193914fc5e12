#include "roster/roster_command.h"

#include "common/caller_record.h"
#include "platform/dosname.h"
#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/output_file.h"
#include "platform/show_controls.h"
#include "roster/sheet_file.h"

namespace dwx {

const SysopCommand kRosterCommand = {
    "dwxroster",
    "Usage: dwxroster [--league] [--sort name|cash|SKILL] [--format FORMAT] [--output FILE]\n"
    "       dwxroster --sheet USER [--format FORMAT] [--output FILE]\n"
    "Writes the roster of the game's characters as a bulletin, or one character's sheet.\n"
    "Run it in the game directory, where DWX.CFG is.\n"
    "  --league         every BBS whose character file the game holds, not only this one\n"
    "  --sort ORDER     name (the default), cash, or a skill's name or number (1 to 28)\n"
    "  --format FORMAT  ans (ANSI colour, the default), asc (plain), utf8, html or json\n"
    "  --sheet USER     the three sheet pages of a user (user number or BBS name)\n"
    "  --output FILE    replaces FILE whole when done; standard output without\n"
    "  --help, --version\n",
};

std::variant<RosterOptions, std::string> ParseRosterOptions(const std::vector<std::string>& args) {
  RosterOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only the first = splits, so a value may itself hold one. "--sort=Quick Draw" gives the name
    // "--sort" and the value "Quick Draw"; "-o=x" has one dash, stays whole and is refused below.
    if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "-o") name = "--output";
    const bool takes_value =
        name == "--sort" || name == "--format" || name == "--sheet" || name == "--output";
    if (takes_value && !value) {
      // The next word is the value whatever it looks like: "--sort --league" asks for an order
      // called "--league".
      if (i + 1 >= args.size()) return "option " + name + " needs a value";
      value = args[++i];
    }
    // "--league=x" fails this test and falls through to the refusal at the end.
    if (name == "--league" && !value) {
      options.league = true;
    } else if (name == "--sort") {
      if (!ParseRosterOrder(*value, options.order))
        return "unknown order \"" + ShowControls(*value) + "\"";
    } else if (name == "--format") {
      if (!ParseOutputFormat(*value, options.format)) {
        return "unknown format \"" + ShowControls(*value) + "\"";
      }
    } else if (name == "--sheet") {
      if (value->empty()) return "--sheet needs a user";
      options.sheet = *value;
    } else if (name == "--output") {
      if (value->empty()) return "--output needs a file";
      options.output = *value;
    } else {
      return UnknownArgument(args[i]);
    }
  }
  // Checked after the loop, so the two are refused in either order.
  if (options.sheet && options.league) return "--sheet and --league do not go together";
  return options;
}

int RunRoster(SysopRun& run, const RosterOptions& options) {
  std::optional<CharacterRecord> sheet;
  const std::filesystem::path own_file =
      ResolveDosPath(run.cwd, CharacterFileDosName(run.config, run.config.NetworkNode));
  if (options.sheet) {
    sheet = FindSheetCharacter(own_file, *options.sheet);
    if (!sheet) {
      const std::string line = "No character of user " + ShowControls(*options.sheet) + " in " +
                               own_file.filename().string() + ".";
      TellError(line);
      run.log.Write("sheet: " + line);
      return kExitAttention;
    }
  }
  // The bulletin goes out as it is made, never held whole; what went out, for the log.
  const auto write = [&](const BulletinPut& put) -> std::string {
    if (sheet) {
      put(SheetOutput(run.config, *sheet, options.format));
      return "sheet of user " + std::to_string(sheet->UserNumber);
    }
    const size_t count = WriteRosterBulletin(RosterSections(run.cwd, run.config, options.league),
                                             run.config, options.order, options.format,
                                             options.league, run.clock.LocalNow(), put);
    return "roster of " + std::to_string(count) + (count == 1 ? " character" : " characters");
  };
  if (options.output) {
    const std::filesystem::path path = run.cwd / *options.output;
    OutputFile file(path);
    const std::string what = write([&](std::string_view piece) { file.Write(piece); });
    file.Commit();
    run.log.Write(what + " written to " + ShowControls(path.string()));
  } else {
    const std::string what = write(run.out);
    run.log.Write(what + " written to standard output");
  }
  return kExitNormal;
}

}  // namespace dwx
