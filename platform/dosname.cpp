#include "platform/dosname.h"

#include <algorithm>
#include <system_error>

namespace dwx {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// The names in a directory (without . and ..), or none when it cannot be read.
std::vector<std::string> DirectoryNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The name in dir that stands for component: itself when it exists, else the first
// case-insensitive match in name order, else the component as spelled.
std::string FindComponent(const std::filesystem::path& dir, const std::string& component) {
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(dir / component, ec))) {
    return component;
  }
  for (const std::string& name : DirectoryNames(dir)) {
    if (SameIgnoringCase(name, component)) return name;
  }
  return component;
}

// Glob match of one part ('*' any run, '?' one character or nothing at the part's end).
bool MatchPart(std::string_view pat, std::string_view name) {
  size_t p = 0, n = 0, star_p = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pat.size() && pat[p] == '*') {
      star_p = p++;
      star_n = n;
    } else if (p < pat.size() && (pat[p] == '?' || Lower(pat[p]) == Lower(name[n]))) {
      ++p;
      ++n;
    } else if (star_p != std::string_view::npos) {
      p = star_p + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pat.size() && (pat[p] == '*' || pat[p] == '?')) ++p;
  return p == pat.size();
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::filesystem::path ResolveDosPath(const std::filesystem::path& cwd, std::string_view dos_path) {
  // A drive letter names that drive's root where the system has drives, else the root; a path
  // from the root starts at the root of the current directory's drive.
  std::filesystem::path result;
  if (HasDrive(dos_path)) {
    result = std::filesystem::path(std::string(dos_path.substr(0, 2)) + "/").root_path();
    dos_path.remove_prefix(2);
    if (result.empty()) result = "/";
  } else if (!dos_path.empty() && IsSeparator(dos_path[0])) {
    result = cwd.root_path();
    if (result.empty()) result = "/";
  } else {
    result = cwd;
  }
  size_t i = 0;
  while (i < dos_path.size()) {
    size_t j = i;
    while (j < dos_path.size() && !IsSeparator(dos_path[j])) ++j;
    std::string component(dos_path.substr(i, j - i));
    i = j + 1;
    if (component.empty()) continue;
    if (component == "." || component == "..") {
      result /= component;
    } else {
      result /= FindComponent(result, component);
    }
  }
  return result;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  size_t pattern_dot = pattern.rfind('.');
  if (pattern_dot == std::string_view::npos) return MatchPart(pattern, name);
  // With a dot, the base names and the extensions match separately, as DOS's 8.3 names did:
  // "*.*" takes names without a dot, "*." only those, "G*.DAT" G1.DAT and g1.dat.
  size_t name_dot = name.rfind('.');
  std::string_view name_base = name_dot == std::string_view::npos ? name : name.substr(0, name_dot);
  std::string_view name_ext =
      name_dot == std::string_view::npos ? std::string_view{} : name.substr(name_dot + 1);
  return MatchPart(pattern.substr(0, pattern_dot), name_base) &&
         MatchPart(pattern.substr(pattern_dot + 1), name_ext);
}

std::vector<std::filesystem::path> FindNamed(const std::filesystem::path& cwd,
                                             std::string_view dos_pattern) {
  size_t cut = 0;
  if (HasDrive(dos_pattern)) cut = 2;
  for (size_t k = dos_pattern.size(); k > cut; --k) {
    if (IsSeparator(dos_pattern[k - 1])) {
      cut = k;
      break;
    }
  }
  std::filesystem::path dir = ResolveDosPath(cwd, dos_pattern.substr(0, cut));
  std::string_view pattern = dos_pattern.substr(cut);
  std::vector<std::filesystem::path> found;
  if (pattern.empty()) return found;
  for (const std::string& name : DirectoryNames(dir)) {
    if (name[0] == '.' || !WildcardMatch(pattern, name)) continue;
    found.push_back(dir / name);
  }
  return found;
}

std::vector<std::filesystem::path> FindFiles(const std::filesystem::path& cwd,
                                             std::string_view dos_pattern) {
  std::vector<std::filesystem::path> found = FindNamed(cwd, dos_pattern);
  std::erase_if(found, [](const std::filesystem::path& path) {
    std::error_code ec;
    return !std::filesystem::is_regular_file(path, ec);
  });
  return found;
}

bool FileExists(const std::filesystem::path& cwd, std::string_view dos_path) {
  return !FindFiles(cwd, dos_path).empty();
}

}  // namespace dwx
