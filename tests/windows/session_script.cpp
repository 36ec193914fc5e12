#include "tests/windows/session_script.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace dwx::session_test {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case '0':
        out += '\0';
        break;
      case 'e':
        out += '\x1b';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

// The bytes as a line of text: control bytes and others beyond ASCII as escapes.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "\\n\n";
    } else if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

void PauseMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

std::optional<std::vector<Step>> ParseScript(std::string_view script, std::string* error) {
  static const struct {
    std::string_view word;
    Step::Kind kind;
  } kWords[] = {{"ahead", Step::Kind::kAhead}, {"send", Step::Kind::kSend},
                {"type", Step::Kind::kType},   {"pause", Step::Kind::kPause},
                {"wait", Step::Kind::kWait},   {"hangup", Step::Kind::kHangup}};
  std::vector<Step> steps;
  int number = 0;
  while (!script.empty()) {
    const size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    const size_t blank = line.find(' ');
    const std::string_view word = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
    std::optional<Step> step;
    for (const auto& w : kWords) {
      if (w.word == word) step = Step{w.kind, {}, 0};
    }
    std::optional<std::string> text = Unescape(rest);
    bool good = step.has_value() && text.has_value();
    if (good && step->kind == Step::Kind::kPause) {
      good = !rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos &&
             rest.size() < 7;
      if (good) step->ms = std::stoi(std::string(rest));
    } else if (good && step->kind == Step::Kind::kHangup) {
      good = rest.empty();
    } else if (good) {
      good = !text->empty();
      step->text = *text;
    }
    if (good && step->kind == Step::Kind::kAhead && !steps.empty() &&
        steps.back().kind != Step::Kind::kAhead) {
      good = false;  // keys typed ahead come before everything else
    }
    if (!good) {
      *error = "line " + std::to_string(number) + " does not read: " + std::string(line);
      return std::nullopt;
    }
    steps.push_back(*step);
  }
  return steps;
}

void Transcript::Add(const char* data, size_t size) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    bytes_.append(data, size);
  }
  changed_.notify_all();
}

void Transcript::End() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

bool Transcript::WaitForEnd(int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return ended_; });
}

bool Transcript::WaitFor(std::string_view text, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  size_t at = std::string::npos;
  changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    at = bytes_.find(text, searched_from_);
    return at != std::string::npos || ended_;
  });
  if (at == std::string::npos) return false;
  searched_from_ = at + text.size();
  return true;
}

std::string Transcript::Bytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_;
}

std::string KeysAhead(const std::vector<Step>& steps) {
  std::string keys;
  for (const Step& step : steps) {
    if (step.kind == Step::Kind::kAhead) keys += step.text;
  }
  return keys;
}

bool Play(const std::vector<Step>& steps, CallerLine& line, Transcript& transcript,
          std::string* error) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Kind::kAhead:
        break;
      case Step::Kind::kSend:
        if (!line.Send(step.text)) {
          *error = "the line was gone before the caller sent " + Shown(step.text);
          return false;
        }
        break;
      case Step::Kind::kType:
        for (size_t i = 0; i < step.text.size(); ++i) {
          if (i > 0) PauseMs(kTypePauseMs);
          if (!line.Send(step.text.substr(i, 1))) {
            *error = "the line was gone before the caller typed " + Shown(step.text.substr(i));
            return false;
          }
        }
        break;
      case Step::Kind::kPause:
        PauseMs(step.ms);
        break;
      case Step::Kind::kWait:
        if (!transcript.WaitFor(step.text, kWaitMs)) {
          *error = "the door never wrote " + Shown(step.text);
          return false;
        }
        break;
      case Step::Kind::kHangup:
        line.HangUp();
        return true;
    }
  }
  return true;
}

std::optional<Request> ReadRequest(int argc, char** argv) {
  const std::string usage =
      "usage: session_bbs pipes|socket SCRIPT OUTPUT DOOR [WORD...] (in the game directory)\n";
  if (argc < 5 || (std::string_view(argv[1]) != "pipes" && std::string_view(argv[1]) != "socket")) {
    std::fputs(usage.c_str(), stderr);
    return std::nullopt;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "session_bbs: cannot read %s\n", argv[2]);
    return std::nullopt;
  }
  std::string error;
  std::optional<std::vector<Step>> steps = ParseScript(script, &error);
  if (!steps) {
    std::fprintf(stderr, "session_bbs: %s: %s\n", argv[2], error.c_str());
    return std::nullopt;
  }
  return Request{std::string_view(argv[1]) == "socket", std::move(*steps), argv[3],
                 std::vector<std::string>(argv + 4, argv + argc)};
}

std::string Door32Text(const std::string& handle) {
  return "2\r\n" + handle +
         "\r\n115200\r\nTest BBS 1.0\r\n5\r\nJane Doe\r\nJANE\r\n20\r\n60\r\n1\r\n1\r\n";
}

int Finish(const Request& request, Transcript& transcript, bool played, const std::string& error,
           int door_code) {
  const std::string bytes = transcript.Bytes();
  std::ofstream(request.output, std::ios::binary) << bytes;
  std::printf("exit %d\n", door_code);
  std::fflush(stdout);
  if (played && door_code >= 0) return 0;
  std::ostringstream why;
  why << "session_bbs: " << (played ? "the door did not end by itself" : error) << "; it wrote:\n"
      << Shown(bytes.size() > 2000 ? bytes.substr(bytes.size() - 2000) : bytes) << "\n";
  std::fputs(why.str().c_str(), stderr);
  return 1;
}

}  // namespace dwx::session_test
