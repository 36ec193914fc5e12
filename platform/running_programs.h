#pragma once
// Which processes use a directory: those that run one of the given programs there (their
// current directory) and any that hold one of the given files there open. For a tool that must
// not act while a node plays.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

struct RunningProgram {
  long pid;
  std::string name;  // the process's program name
};

// Processes other than this one: running a program named in programs (any case) with dir as
// their current directory, or holding open a file of dir whose name matches one of the DOS
// patterns in files. Processes the system does not let us look at are not seen.
std::vector<RunningProgram> ProgramsUsingDirectory(const std::filesystem::path& dir,
                                                   const std::vector<std::string_view>& programs,
                                                   const std::vector<std::string_view>& files);

}  // namespace dwx
