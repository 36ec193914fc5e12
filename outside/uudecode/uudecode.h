#pragma once
// UUDECODE.COM: "UUDECODE.COM <path>" decodes the transfer file at path (a DOS path) into the file
// its begin line names, always a plain file name in the current directory. The file appears only
// when the data ended properly. A name with a program's extension, DWX.CFG, a .$$$ name (where
// DWXUNPK keeps the old character file while the decoder runs), or a file there that is a link or
// executable is refused: received data never replaces a program, the configuration or a kept file.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace dwx {

// args: the words after the program name. Failures are told on err; returns the exit code.
int RunUudecode(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                std::ostream& err);

}  // namespace dwx
