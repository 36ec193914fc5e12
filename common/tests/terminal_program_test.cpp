#include "common/terminal_program.h"

#include <gtest/gtest.h>

#include <variant>

#include "common/line_stages.h"

namespace dwx {
namespace {

CommandLine Parsed(std::vector<std::string> args) {
  auto r = ParseCommandLine(args);
  if (auto* refusal = std::get_if<std::string>(&r)) ADD_FAILURE() << *refusal;
  return std::get_if<CommandLine>(&r) ? std::get<CommandLine>(r) : CommandLine{};
}

TEST(TerminalSession, RendersForATerminalUnlessToldOtherwise) {
  struct Case {
    std::vector<std::string> args;
    bool terminal, utf8;
    ColourMode colour;
    Charset charset;
  };
  const Case cases[] = {
      // On a pipe the bytes stay as the programs write them, whatever the locale.
      {{}, false, true, ColourMode::Wwiv, Charset::Cp437},
      {{}, true, true, ColourMode::Ansi, Charset::Utf8},
      {{}, true, false, ColourMode::Ansi, Charset::Cp437},
      // Each option given wins; the other one still follows the terminal.
      {{"--colour", "plain"}, true, true, ColourMode::Plain, Charset::Utf8},
      {{"--colour", "wwiv"}, true, true, ColourMode::Wwiv, Charset::Utf8},
      {{"--charset", "cp437"}, true, true, ColourMode::Ansi, Charset::Cp437},
      {{"--colour", "ansi", "--charset", "utf8"}, false, false, ColourMode::Ansi, Charset::Utf8},
      {{"--colour", "auto"}, false, true, ColourMode::Wwiv, Charset::Cp437},
      {{"--colour", "auto"}, true, false, ColourMode::Ansi, Charset::Cp437},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + (c.terminal ? " terminal" : " pipe") +
                 (c.utf8 ? " utf8" : " other locale"));
    const Session s = TerminalSession(Parsed(c.args), c.terminal, c.utf8);
    EXPECT_EQ(s.colour, c.colour);
    EXPECT_EQ(s.charset, c.charset);
    EXPECT_FALSE(s.from_drop_file);
    EXPECT_FALSE(s.screen_reader);
  }
  // On a pipe without options nothing stands between the program and its output.
  const LineStages none = StagesFor(TerminalSession(CommandLine{}, false, true));
  EXPECT_FALSE(none.output);
  EXPECT_FALSE(none.input);
}

}  // namespace
}  // namespace dwx
