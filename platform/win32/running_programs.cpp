#include "platform/running_programs.h"

// Windows tells no other process's current directory or open files. What it does tell: the
// processes running by name (Tool Help), and whether another process holds a file open (an open
// that shares nothing fails). So a program of the given names counts wherever it runs, and a
// file held open counts with process id 0.

#include <windows.h>
// Tool Help after windows.h
#include <tlhelp32.h>

#include <algorithm>
#include <system_error>

#include "platform/dosname.h"

namespace dwx {

namespace {

// A program name with or without ".exe".
bool NamesProgram(std::string_view wanted, std::string_view exe) {
  if (SameIgnoringCase(wanted, exe)) return true;
  return exe.size() > 4 && SameIgnoringCase(exe.substr(exe.size() - 4), ".exe") &&
         SameIgnoringCase(wanted, exe.substr(0, exe.size() - 4));
}

bool HeldOpen(const std::filesystem::path& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

}  // namespace

std::vector<RunningProgram> ProgramsUsingDirectory(const std::filesystem::path& dir,
                                                   const std::vector<std::string_view>& programs,
                                                   const std::vector<std::string_view>& files) {
  std::vector<RunningProgram> found;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot != INVALID_HANDLE_VALUE) {
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = GetCurrentProcessId();
    for (BOOL more = Process32First(snapshot, &entry); more;
         more = Process32Next(snapshot, &entry)) {
      const std::string name = entry.szExeFile;
      if (entry.th32ProcessID == self) continue;
      if (std::any_of(programs.begin(), programs.end(),
                      [&](std::string_view program) { return NamesProgram(program, name); })) {
        found.push_back({static_cast<long>(entry.th32ProcessID), name});
      }
    }
    CloseHandle(snapshot);
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool wanted = std::any_of(files.begin(), files.end(), [&](std::string_view pattern) {
      return WildcardMatch(pattern, name);
    });
    if (wanted && HeldOpen(it->path())) found.push_back({0, name});
  }
  return found;
}

}  // namespace dwx
