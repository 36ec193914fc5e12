#include "transfer/unpack/received_name.h"

#include <cctype>

#include "uu/uu_files.h"
#include "uu/uucode.h"

namespace dwx {

std::string NameInside(const std::filesystem::path& transfer) {
  try {
    uucode::InputFile in(transfer, FileKind::kTransfer);
    std::string line;
    while (in.ReadLine(line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (auto begin = uucode::ParseBegin(line)) return begin->name;
    }
  } catch (const uucode::CoderError&) {
  }
  return {};
}

bool IsCharacterBase(const std::string& base) {
  // Three characters are the least: "G5." passes, while "G." has no digit and "G5" no dot.
  if (base.size() < 3 || (base[0] != 'G' && base[0] != 'g') || base.back() != '.') return false;
  for (size_t i = 1; i + 1 < base.size(); ++i) {
    if (base[i] < '0' || base[i] > '9') return false;
  }
  return true;
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // toupper is undefined for a negative char, which a byte above 127 in a received name can be.
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace dwx
