#include "common/character_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "common/pstring.h"
#include "platform/context.h"
#include "platform/dosname.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "platform/terminal.h"

namespace dwx {

namespace {

constexpr int kLockTimeoutMs = 5000;

std::string CharacterFileDosName(const ConfigRecord& cfg, std::string_view node) {
  return cfg.GamePath + "\\G" + std::string(node) + ".DAT";
}

int64_t Position(int32_t index) { return static_cast<int64_t>(index) * static_cast<int64_t>(kRecordSize); }

// The number of whole records of an open file; a partial record at the end is a read error.
int32_t CountRecords(File& file) {
  const int64_t size = file.Size();
  if (size % static_cast<int64_t>(kRecordSize) != 0) throw IoError{"read", file.path().string(), 0};
  return static_cast<int32_t>(size / static_cast<int64_t>(kRecordSize));
}

// Writes one whole record in one write call, with the ending signals held off meanwhile.
void WriteAt(File& file, int32_t index, const CharacterRecord& rec) {
  const RecordBytes bytes = EncodeCharacter(rec);
  SignalHold hold;
  file.Seek(Position(index));
  file.Write(bytes.data(), bytes.size());
}

// Reads records in order from the file's current position, a few at a time, and calls
// visit(index, bytes) for each until it returns true. Returns the index it stopped at, or count.
template <typename Visit>
int32_t ScanRecords(File& file, int32_t count, Visit visit) {
  constexpr int32_t kBlock = 16;
  std::array<uint8_t, kBlock * kRecordSize> block;
  for (int32_t first = 0; first < count; first += kBlock) {
    const int32_t n = std::min(kBlock, count - first);
    file.ReadExact(block.data(), static_cast<size_t>(n) * kRecordSize);
    for (int32_t i = 0; i < n; ++i) {
      std::span<const uint8_t, kRecordSize> bytes(block.data() + static_cast<size_t>(i) * kRecordSize,
                                                  kRecordSize);
      if (visit(first + i, bytes)) return first + i;
    }
  }
  return count;
}

// Releases the lock however the block is left.
class LockGuard {
 public:
  explicit LockGuard(File& file) : file_(file) { file_.Lock(kLockTimeoutMs); }
  ~LockGuard() {
    try {
      if (file_.is_open()) file_.Unlock();
    } catch (...) {
      // closing the file releases the lock anyway
    }
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  File& file_;
};

}  // namespace

std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg) {
  return CharacterFilePath(ctx, cfg, cfg.NetworkNode);
}

std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg,
                                        std::string_view node) {
  return ResolveDosPath(ctx.cwd, CharacterFileDosName(cfg, node));
}

CallerLookup FindCallerRecord(const Context& ctx, const ConfigRecord& cfg, int16_t user_number,
                              CharacterRecord& rec) {
  CallerLookup lookup;
  const std::string dos_name = CharacterFileDosName(cfg, cfg.NetworkNode);
  const std::filesystem::path path = ResolveDosPath(ctx.cwd, dos_name);
  if (!FileExists(ctx.cwd, dos_name)) {
    // Never truncate: another node may have made the file and saved into it meanwhile.
    File created(path, File::Mode::OpenOrCreate);
    created.Close();
    return lookup;
  }
  File file(path, File::Mode::Read);
  {
    // The shared lock: another node's record write is never seen half done.
    LockGuard lock(file);
    const int32_t count = CountRecords(file);
    // Only the record that matched, or the last one read, ends up in rec.
    lookup.RecordIndex = ScanRecords(file, count, [&](int32_t index, std::span<const uint8_t, kRecordSize> bytes) {
      const bool match = GetInt16(bytes, 0) == user_number;
      if (match || index == count - 1) rec = DecodeCharacter(bytes);
      return match;
    });
    lookup.RecordFound = lookup.RecordIndex < count;
  }
  file.Close();
  return lookup;
}

int32_t RecordCount(const std::filesystem::path& path) {
  File file(path, File::Mode::Read);
  int32_t count = 0;
  {
    LockGuard lock(file);
    count = CountRecords(file);
  }
  file.Close();
  return count;
}

CharacterRecord ReadRecord(const std::filesystem::path& path, int32_t index) {
  File file(path, File::Mode::Read);
  RecordBytes bytes{};
  {
    LockGuard lock(file);
    const int32_t count = CountRecords(file);
    if (index < 0 || index >= count) throw IoError{"read", path.string(), 0};
    file.Seek(Position(index));
    file.ReadExact(bytes.data(), bytes.size());
  }
  file.Close();
  return DecodeCharacter(bytes);
}

void WriteRecord(const std::filesystem::path& path, int32_t index, const CharacterRecord& rec) {
  File file(path, File::Mode::ReadWrite);
  {
    LockGuard lock(file);
    WriteAt(file, index, rec);
  }
  file.Close();
}

int32_t SaveCallerRecord(const std::filesystem::path& path, const CallerLookup& lookup,
                         const CharacterRecord& rec) {
  File file(path, File::Mode::ReadWrite);
  int32_t position = lookup.RecordIndex;
  {
    LockGuard lock(file);
    const int32_t count = CountRecords(file);
    // The caller's record may have been deleted since it was found, and its slot taken by a new
    // caller: then the record is placed as a new one rather than written over someone else's.
    bool in_place = lookup.RecordFound && position < count;
    if (in_place) {
      uint8_t number[2];
      file.Seek(Position(position));
      file.ReadExact(number, sizeof number);
      in_place = GetInt16(number, 0) == rec.UserNumber;
      file.Seek(0);
    }
    if (!in_place) {
      // The free-slot search and the write under one lock: two savers never take one slot.
      position = ScanRecords(file, count, [](int32_t, std::span<const uint8_t, kRecordSize> bytes) {
        return GetInt16(bytes, 0) == 0;
      });
    }
    WriteAt(file, position, rec);
  }
  file.Close();
  return position;
}

}  // namespace dwx
