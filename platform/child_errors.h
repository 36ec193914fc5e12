#pragma once
// What a started program writes to its standard error, as lines of the event log: the program's
// name, then the line. Both systems' launchers feed it the bytes they read from the child.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dwx {

class EventLog;

class ChildErrorLines {
 public:
  ChildErrorLines(EventLog* log, std::string program) : log_(log), program_(std::move(program)) {}
  ~ChildErrorLines() { Finish(); }
  ChildErrorLines(const ChildErrorLines&) = delete;
  ChildErrorLines& operator=(const ChildErrorLines&) = delete;

  void Take(const char* data, size_t size);
  void Finish();  // a line left without its end is written too

 private:
  static constexpr size_t kLineCap = 1000;
  EventLog* log_;
  std::string program_;
  std::string partial_;
};

// The last component of a DOS or system path as given.
std::string LastComponent(std::string_view program);

// The words a started program gets: its name as given, the command-line text split at blanks,
// then args as they are.
std::vector<std::string> StartWords(std::string_view program, std::string_view command_line,
                                    const std::vector<std::string>& args);

}  // namespace dwx
