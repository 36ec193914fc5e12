// DOS path resolution and directory search against a small game directory made once: any text
// resolves to some path, and a search finds only regular files, not hidden ones, in name order.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/dosname.h"

namespace {

namespace fs = std::filesystem;

// DWX.CFG, g7.dat, G7.DAT, .hidden, HELP/dwx1.txt, help/Appendix.TXT, data/ (a directory).
const fs::path& GameDir() {
  static const fs::path dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "dwx-fuzz-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    const fs::path d = tmpl;
    fs::create_directories(d / "HELP");
    fs::create_directories(d / "help");
    fs::create_directories(d / "data");
    for (const char* name :
         {"DWX.CFG", "g7.dat", "G7.DAT", ".hidden", "HELP/dwx1.txt", "help/Appendix.TXT"}) {
      std::ofstream(d / name) << "x";
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(GameDir(), ec);
    });
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;  // names in the game are short; long ones only slow the search
  const std::string_view dos(reinterpret_cast<const char*>(data), size);
  const fs::path& dir = GameDir();

  const fs::path resolved = dwx::ResolveDosPath(dir, dos);
  FUZZ_REQUIRE(resolved.is_absolute());

  const auto found = dwx::FindFiles(dir, dos);
  FUZZ_REQUIRE(std::is_sorted(found.begin(), found.end()));
  const std::string inside = dir.string() + "/";
  for (const fs::path& p : found) {
    FUZZ_REQUIRE(p.filename().string()[0] != '.');
    // Other directories (reached with "..") may change while the search runs.
    if (p.string().rfind(inside, 0) != 0 || p.string().find("/..") != std::string::npos) continue;
    struct stat st {};
    FUZZ_REQUIRE(stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  }
  FUZZ_REQUIRE(dwx::FileExists(dir, dos) == !found.empty());
  return 0;
}
