#include "common/terminal_program.h"

#include <string>
#include <variant>
#include <vector>

#include "common/line_stages.h"
#include "platform/exit.h"
#include "platform/terminal_kind.h"
#include "platform/usage.h"

namespace dwx {

namespace {

// The caller programs' options that mean nothing on the sysop's own terminal.
const char* ForeignOption(const CommandLine& cl) {
  if (cl.drop_file) return "--dropfile";
  if (cl.time_left_ms) return "--time-left";
  if (cl.socket) return "--socket";
  if (cl.screen_reader) return "--screen-reader";
  if (cl.node) return "--node";
  if (cl.typed_utf8) return "--input";
  if (cl.telnet) return "--telnet";
  return nullptr;
}

}  // namespace

Session TerminalSession(const CommandLine& cl, bool output_is_terminal, bool locale_utf8) {
  Session s;
  s.colour_by_option = cl.colour.has_value() && *cl.colour != ColourMode::Auto;
  s.colour =
      s.colour_by_option ? *cl.colour : (output_is_terminal ? ColourMode::Ansi : ColourMode::Wwiv);
  s.charset_by_option = cl.charset.has_value();
  s.charset =
      cl.charset.value_or(output_is_terminal && locale_utf8 ? Charset::Utf8 : Charset::Cp437);
  s.typed_utf8 = s.charset == Charset::Utf8;
  // A peer's record must not retitle or clear the sysop's terminal.
  if (output_is_terminal) s.record_texts = RecordTexts::Shown;
  return s;
}

std::string TerminalUsageText(std::string_view program) {
  return "Usage: " + std::string(program) +
         " [--colour wwiv|ansi|plain|auto] [--charset cp437|utf8]\n"
         "  --colour wwiv|ansi|plain|auto\n"
         "      colour codes as they are, as ANSI colours, or left out;\n"
         "      auto (the default): ANSI on a terminal, else as they are\n"
         "  --charset cp437|utf8\n"
         "      code page 437 as it is, or as UTF-8;\n"
         "      the default is UTF-8 on a terminal in a UTF-8 locale\n"
         "  --help\n"
         "      this text\n"
         "  --version\n"
         "      the version\n";
}

int RunTerminalProgram(int argc, char** argv, const char* program, int (*body)(Context&)) {
  // Skips the program name. With argc 0 both ends are argv, which gives an empty list instead of a
  // range that starts past its end.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  auto parsed = ParseCommandLine(args);
  std::string refusal;
  bool unknown = false;  // an option unknown here: the usage goes with the refusal
  if (const std::string* r = std::get_if<std::string>(&parsed)) {
    refusal = *r;
    // The parser's wording decides this, so a change to that message would drop the usage text
    // from the refusal.
    unknown = r->starts_with("unknown option");
  } else if (const char* foreign = ForeignOption(std::get<CommandLine>(parsed))) {
    refusal = std::string(foreign) + " is no option of " + program + " (--help lists them)";
    unknown = true;
  }
  // Comes before help and version, so a foreign option parsed along with --help is still refused.
  if (!refusal.empty()) {
    WriteStandard(2, std::string(program) + ": " + refusal + "\n" +
                         (unknown ? TerminalUsageText(program) : std::string()));
    return kExitUsage;
  }
  const CommandLine& cl = std::get<CommandLine>(parsed);
  if (cl.help) return AnswerHelp(TerminalUsageText(program));
  if (cl.version) return AnswerVersion(program);
  const Session session = TerminalSession(cl, IsTerminal(1), LocaleIsUtf8());
  return RunWithRealContext(program, body, session, StagesFor(session));
}

}  // namespace dwx
