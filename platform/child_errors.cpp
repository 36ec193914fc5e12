/*
 * Cuts a child's error output into log lines and builds the word list a child is started with.
 * Bytes gather in partial_ across Take calls, because a read can end in mid-line.
 */
#include "platform/child_errors.h"

#include "platform/event_log.h"

namespace dwx {

void ChildErrorLines::Take(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      Finish();
      continue;
    }
    partial_ += data[i];
    // Limits memory when no line end comes: 2500 bytes without one become entries of 1000 and
    // 1000, with 500 still waiting.
    if (partial_.size() >= kLineCap) Finish();
  }
}

void ChildErrorLines::Finish() {
  while (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
  // Blank lines are dropped, and without a log the text is discarded.
  if (!partial_.empty() && log_) log_->Write(program_ + ": " + partial_);
  partial_.clear();
}

std::string LastComponent(std::string_view program) {
  // "C:\GAME\X.EXE" gives "X.EXE"; a path ending in a separator gives an empty string.
  size_t cut = program.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? program : program.substr(cut + 1));
}

std::vector<std::string> StartWords(std::string_view program, std::string_view command_line,
                                    const std::vector<std::string>& args) {
  std::vector<std::string> words{LastComponent(program)};
  size_t i = 0;
  while (i < command_line.size()) {
    while (i < command_line.size() && (command_line[i] == ' ' || command_line[i] == '\t')) ++i;
    size_t j = i;
    while (j < command_line.size() && command_line[j] != ' ' && command_line[j] != '\t') ++j;
    if (j > i) words.emplace_back(command_line.substr(i, j - i));
    i = j;
  }
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

}  // namespace dwx
