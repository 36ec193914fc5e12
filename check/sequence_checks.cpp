#include "check/sequence_checks.h"

#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/file_names.h"
#include "platform/show_controls.h"
#include "transfer/shared/packet_header.h"
#include "transfer/shared/sequence_files.h"

namespace dwx {

namespace {

// The file's lines without their line ends; empty when there is no such file.
std::vector<std::string> Lines(const std::filesystem::path& path, bool& present) {
  std::vector<std::string> lines;
  std::error_code ec;
  present = std::filesystem::is_regular_file(path, ec);
  if (!present) return lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::vector<std::string> CheckSequenceFiles(const std::filesystem::path& game_dir) {
  std::vector<std::string> out;
  bool present = false;
  const std::vector<std::string> sent = Lines(game_dir / names::kSentSequence, present);
  if (present && (sent.empty() || !ParseSequence(sent[0]))) {
    out.push_back(std::string(names::kSentSequence)
                      .append(": holds no sequence, so the next packet's is taken from the "
                              "clock alone."));
  }
  const std::vector<std::string> applied = Lines(game_dir / names::kAppliedSequence, present);
  std::map<std::pair<std::string, std::string>, size_t> first_line;  // (league, node): line
  for (size_t i = 0; i < applied.size(); ++i) {
    const std::string& line = applied[i];
    const std::string at =
        std::string(names::kAppliedSequence).append(": line ").append(std::to_string(i + 1));
    std::istringstream words(line);
    std::string node, sequence, time, league;
    words >> node >> sequence >> time;
    words.get();
    std::getline(words, league);
    if (!Digits(node) || !ParseSequence(sequence) || !Digits(time) || league.empty()) {
      out.push_back(at +
                    " does not read, so the last packet applied from its sender is "
                    "forgotten: \"" +
                    ShowControls(line) + "\".");
      continue;
    }
    const auto [it, fresh] = first_line.try_emplace({league, node}, i + 1);
    if (!fresh) {
      out.push_back(at + ": node " + node + " of league \"" + ShowControls(league) +
                    "\" again, after line " + std::to_string(it->second) + ".");
    }
  }
  return out;
}

}  // namespace dwx
