#include "transfer/shared/line_copy.h"

#include <string>

#include "platform/file.h"

namespace dwx {
namespace {

// The source read through a small buffer.
struct TextSource {
  explicit TextSource(File& f) : file(f) {}
  File& file;
  char buffer[512];
  size_t pos = 0, end = 0;

  int Peek() {
    if (pos == end) {
      end = file.Read(buffer, sizeof buffer);
      pos = 0;
      if (end == 0) return -1;
    }
    // The cast keeps byte 0xFF at 255, apart from the -1 that marks the end.
    return static_cast<unsigned char>(buffer[pos]);
  }
  void Skip() { ++pos; }
  bool AtEnd() {  // end of the data, or Ctrl-Z
    int c = Peek();
    return c < 0 || c == 26;
  }
};

}  // namespace

void CopyTextLines(const std::filesystem::path& from, File& out, const std::string& first_lines) {
  File in(from, FileKind::kTransfer, File::Mode::Read);
  if (!first_lines.empty()) out.Write(first_lines.data(), first_lines.size());
  TextSource src(in);
  std::string line;
  while (!src.AtEnd()) {
    line.clear();
    int c;
    while ((c = src.Peek()) >= 0 && c != '\r' && c != 26) {
      if (line.size() < kMaxCopiedLine) line.push_back(static_cast<char>(c));
      src.Skip();
    }
    if (c == '\r') {
      src.Skip();
      if (src.Peek() == '\n') src.Skip();
    }
    line += "\r\n";
    out.Write(line.data(), line.size());
  }
  out.Sync();
  out.Close();
  in.Close();
}

}  // namespace dwx
