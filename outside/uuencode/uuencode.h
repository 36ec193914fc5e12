#pragma once
// UUENCODE.COM: "UUENCODE.COM G5.DAT" writes the uuencoding of G5.DAT to G5.UUE in the current
// directory. The input name is a DOS path, found case-insensitively.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace dwx {

// args: the words after the program name. Failures are told on err; returns the exit code.
int RunUuencode(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                std::ostream& err);

// The name of the encoded file: the name up to and including its first dot, then "UUE"
// (a name without a dot gets ".UUE").
std::string UueName(const std::string& name);

}  // namespace dwx
