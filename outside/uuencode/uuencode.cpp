#include "outside/uuencode/uuencode.h"

#include <exception>
#include <span>

#include "platform/dosname.h"
#include "platform/show_controls.h"
#include "uu/uu_files.h"
#include "uu/uucode.h"

namespace dwx {

std::string UueName(const std::string& name) {
  // "A.B.C" has its first dot at 1, so "A." is kept and the result is A.UUE.
  size_t dot = name.find('.');
  return dot == std::string::npos ? name + ".UUE" : name.substr(0, dot + 1) + "UUE";
}

namespace {

void Encode(const std::filesystem::path& cwd, const std::string& dos_name) {
  std::filesystem::path source = ResolveDosPath(cwd, dos_name);
  uucode::InputFile in(source);
  std::string name = source.filename().string();
  std::string out_name = UueName(name);
  if (!uucode::IsPlainFileName(out_name))
    throw uucode::CoderError{name + ": not a plain file name"};
  uucode::OutputFile out(ResolveDosPath(cwd, out_name));

  std::string text = "begin 644 " + name + "\r\n";
  uint8_t chunk[uucode::kBytesPerLine];
  size_t n;
  // Each encoded line carries its own length, so a short last chunk needs no padding by the
  // caller. An empty file skips the loop.
  while ((n = in.Read(reinterpret_cast<char*>(chunk), sizeof chunk)) > 0) {
    text += uucode::EncodeLine(std::span(chunk, n));
    text += "\r\n";
    if (text.size() >= 4000) {
      out.Write(text);
      text.clear();
    }
  }
  // The lone backquote is the zero-length line that ends the data, and must come before "end".
  text += "`\r\nend\r\n";
  out.Write(text);
  out.Commit();
}

}  // namespace

int RunUuencode(const std::filesystem::path& cwd, const std::vector<std::string>& args,
                std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << "usage: UUENCODE file\n";
    return 2;
  }
  try {
    Encode(cwd, args[0]);
  } catch (const uucode::CoderError& e) {
    err << "uuencode: " << ShowControls(e.message) << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "uuencode: " << ShowControls(e.what()) << "\n";
    return 1;
  }
  return 0;
}

}  // namespace dwx
