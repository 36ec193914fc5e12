#include "platform/terminal_kind.h"

#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace dwx {

namespace {

// "UTF-8", "utf8", "UTF8" ... in any case.
bool NamesUtf8(std::string_view name) {
  std::string plain;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    plain.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return plain.find("UTF8") != std::string::npos;
}

// The locale name the environment gives the character type, as setlocale would choose it.
std::string EnvironmentLocale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool OutputAndErrorShared() {
  struct stat out {
  }, err{};
  return fstat(1, &out) == 0 && fstat(2, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
}

bool LocaleIsUtf8() {
  const char* before = std::setlocale(LC_ALL, nullptr);
  const std::string saved = before ? before : "C";
  bool utf8;
  if (std::setlocale(LC_ALL, "")) {
    utf8 = NamesUtf8(nl_langinfo(CODESET));
  } else {
    // A locale that is named but not installed: its name still says what the terminal shows.
    utf8 = NamesUtf8(EnvironmentLocale());
  }
  std::setlocale(LC_ALL, saved.c_str());
  return utf8;
}

}  // namespace dwx
