#include "platform/output_file.h"

#include <cerrno>

#include "platform/exit.h"
#include "platform/file.h"
#include "platform/file_kinds.h"
#include "platform/file_system.h"
#include "platform/temporaries.h"

namespace dwx {

namespace {

namespace sys = file_system;

std::string MustNot(const std::string& what) {
  return "it is " + what + ", which " + std::string(RuleOf(FileKind::kOutput).noun) +
         " must not be";
}

// The device or FIFO at path opened for writing in place, without waiting and never through a
// link; refused when it is no longer what was seen.
int OpenInPlace(const std::filesystem::path& path, const FileFacts& seen) {
  sys::OpenHow how;
  how.write = true;
  how.write_only = true;
  how.nonblocking = true;
  how.no_link = true;
  bool refused_kind = false;
  const int fd = sys::Open(path, how, refused_kind);
  if (fd < 0) {
    if (errno == ENXIO && seen.form == FileForm::kFifo) {
      RefuseFile(path, MustNot("a FIFO with no reader"));
    }
    if (errno == ELOOP) RefuseFile(path, MustNot("a symbolic link"));
    throw IoError{"open", path.string(), errno};
  }
  sys::PathFacts opened{};
  std::string why;
  int err = 0;
  if (sys::FactsOf(fd, opened) != 0) {
    err = errno;
  } else if (opened.form != seen.form) {
    why = MustNot(FormText({opened.form, opened.links, opened.size}));
  } else if (sys::MakeBlocking(fd) != 0) {
    err = errno;
  }
  if (err == 0 && why.empty()) return fd;
  sys::Close(fd);
  if (!why.empty()) RefuseFile(path, why);
  throw IoError{"open", path.string(), err};
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path) : path_(path) {
  const FileFacts facts = LookAt(path, FileKind::kOutput);
  switch (facts.form) {
    case FileForm::kMissing:
    case FileForm::kRegular:
      replaced_ = std::make_unique<AtomicFile>(path);
      return;
    case FileForm::kCharacterDevice:
    case FileForm::kFifo:
      in_place_ = OpenInPlace(path, facts);
      return;
    default:
      RefuseFile(path, MustNot(FormText(facts)));
  }
}

OutputFile::~OutputFile() {
  if (in_place_ >= 0) sys::Close(in_place_);
}

void OutputFile::Write(std::string_view bytes) {
  if (replaced_) {
    replaced_->Write(bytes);
    return;
  }
  while (!bytes.empty()) {
    const long long n = sys::WriteSome(in_place_, bytes.data(), bytes.size());
    if (n <= 0) throw IoError{"write", path_.string(), n < 0 ? errno : EIO};
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void OutputFile::Commit() {
  if (replaced_) {
    replaced_->Commit();
    return;
  }
  const int fd = in_place_;
  in_place_ = -1;
  if (sys::Close(fd) != 0) throw IoError{"write", path_.string(), errno};
}

void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace dwx
