#pragma once
// --help and --version, and the refusal of an option a program does not know: alike in every
// program. The answers are for a sysop's terminal or a script, so their lines end in LF.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

// Writes text to descriptor fd (1: standard output, 2: standard error) as far as it goes; a
// failed write ends it quietly.
void WriteStandard(int fd, std::string_view text);

// "<program> (Dustwhistler) <version>" and LF.
std::string VersionText(std::string_view program);

// An argument that is an option: it begins with '-' and is more than "-".
bool IsOption(std::string_view arg);

// The usage on standard output (exit code 0).
int AnswerHelp(std::string_view usage);
// The version on standard output (exit code 0).
int AnswerVersion(std::string_view program);
// "<program>: <message>" and the usage on standard error; kExitUsage.
int RefuseUsage(std::string_view program, std::string_view message, std::string_view usage);

// For a program whose options are --help, --version and own_options (which take no value): the
// exit code when args ask for the help or the version, or hold an option it does not know (all
// answered before anything else happens); nothing when the program runs.
std::optional<int> AnswerStandardOptions(std::string_view program,
                                         const std::vector<std::string>& args,
                                         std::string_view usage,
                                         std::initializer_list<std::string_view> own_options = {});

}  // namespace dwx
