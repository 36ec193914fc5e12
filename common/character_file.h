#pragma once
// The node's character file G<node>.DAT: a plain sequence of 1769-byte records, no header.
// Positions and counts are 32-bit. A partial record at the end (left by an older version or a
// crash) is not one of the records: it is never read, and the next append writes over it. Only
// the first kMaxRecords records count, whatever the file's size; a new record past them is
// refused with the write error EFBIG.
// Reads take the shared lock a block of records at a time; every write takes the exclusive lock
// and goes through the journal (common/record_journal.h), so a record is always whole, old or
// new, and on disk once the write returns. Anything but a regular file is the read error.
// Where a caller's record is saved is the slot search's (common/slot_search.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "common/character.h"
#include "common/config.h"
#include "platform/file.h"

namespace dwx {

struct Context;

// GamePath + "\G" + node + ".DAT", as the programs spell it.
std::string CharacterFileDosName(const ConfigRecord& cfg, std::string_view node);

// That name resolved against the current directory (node: NetworkNode unless given).
std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg);
std::filesystem::path CharacterFilePath(const Context& ctx, const ConfigRecord& cfg,
                                        std::string_view node);

// Result of looking a caller up.
struct CallerLookup {
  bool RecordFound = false;
  int32_t RecordIndex = 0;  // position of the record found, or the number of records
};

// Reads records from the first until one has user_number; rec holds the last record read.
// Creates the file empty when it is missing.
CallerLookup FindCallerRecord(const Context& ctx, const ConfigRecord& cfg, int16_t user_number,
                              CharacterRecord& rec);

using RecordVisit = std::function<bool(int32_t index, std::span<const uint8_t, kRecordSize> bytes)>;

// Reads the records from first on, a block at a time under the shared lock, and calls visit for
// each until it returns true. Returns the index it stopped at, or the number of records then.
int32_t ScanRecords(const std::filesystem::path& file, int32_t first, const RecordVisit& visit);

// Reads up to n records from first on under the shared lock into out (n * 1769 bytes); returns
// how many were read and sets count to the number of records.
int32_t ReadRecords(const std::filesystem::path& file, int32_t first, int32_t n, uint8_t* out,
                    int32_t& count);

// Number of whole records.
int32_t RecordCount(const std::filesystem::path& file);

// Writes rec at index (index == count appends).
void WriteRecord(const std::filesystem::path& file, int32_t index, const CharacterRecord& rec);

// What a write of a held record found at its place.
struct HeldRecordWrite {
  bool written = false;
  bool in_file = false;  // the place is one of the file's records; before holds it
  RecordBytes before{};  // the record as it stood just before the write (or instead of it)
  int32_t count = 0;     // the number of records
};

// Under the exclusive lock: writes rec at index only while the record there still holds
// user_number; a place past the last record holds nobody.
HeldRecordWrite WriteHeldRecord(const std::filesystem::path& file, int32_t index,
                                int16_t user_number, const CharacterRecord& rec);

// Under the exclusive lock: finds the first record with user_number and lets change alter its
// bytes; when change returns true the record is written back. bytes receives the record as it
// now stands. Returns false when no record has user_number.
bool ChangeCallerRecord(const std::filesystem::path& file, int16_t user_number,
                        const std::function<bool(RecordBytes& bytes)>& change, RecordBytes& bytes);

// The shared lock of the file, a write left unfinished recovered first, held while it lives: a
// program started meanwhile (an encoder) reads every record whole and unchanged. A writer that
// comes waits for it (at most 5 s) and keeps new readers out meanwhile, so hold it only for
// that read. Closing the file, at the latest when the process ends, releases the lock.
class SharedFileLock {
 public:
  explicit SharedFileLock(const std::filesystem::path& file);

 private:
  File file_;
};

// Under the exclusive lock: rolls back or discards what a write left unfinished. Nothing to do,
// and no lock taken, when no journal is pending.
void RecoverCharacterFile(const std::filesystem::path& file);

// Cuts off a partial record at the end of the file. Returns the bytes dropped (0: none).
int64_t DropPartialRecord(const std::filesystem::path& file);

}  // namespace dwx
