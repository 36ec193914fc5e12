/*
 * Checks that LocaleIsUtf8 follows LC_ALL, then LC_CTYPE, then LANG, and leaves the process in the
 * C locale. LocaleEnvironment sets up each case, and its destructor undoes it before the next.
 */
#include "platform/terminal_kind.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dwx {
namespace {

// Sets the three locale variables for one case and puts them back after it.
class LocaleEnvironment {
 public:
  // A null pointer removes the variable, which differs from setting it to an empty value.
  LocaleEnvironment(const char* all, const char* ctype, const char* lang) {
    Set("LC_ALL", all);
    Set("LC_CTYPE", ctype);
    Set("LANG", lang);
  }
  ~LocaleEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name, value->c_str(), 1);
      else
        unsetenv(name);
    }
  }

 private:
  void Set(const char* name, const char* value) {
    const char* before = getenv(name);
    // The old value is copied, since the setenv below may invalidate the pointer from getenv. The
    // name stays a pointer, so it must outlive the object, as a literal does.
    saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(LocaleIsUtf8, FollowsTheEnvironmentAndLeavesTheProgramInC) {
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  };
  const Case cases[] = {
      {"C.UTF-8", nullptr, nullptr, true},
      {"POSIX", nullptr, nullptr, false},
      {"C", nullptr, "C.UTF-8", false},  // LC_ALL wins
      {nullptr, "C.UTF-8", "POSIX", true},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, nullptr, false},
      {"xx_ZZ.utf8", nullptr, nullptr, true},  // named but not installed: the name still says it
      {"xx_ZZ.ISO-8859-1", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.ctype ? c.ctype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    LocaleEnvironment env(c.all, c.ctype, c.lang);
    EXPECT_EQ(LocaleIsUtf8(), c.utf8);
    // With a null second argument setlocale only reports the current locale.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  }
}

}  // namespace
}  // namespace dwx
