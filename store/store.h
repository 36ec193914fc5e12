#pragma once
// The storage engine: the node's character file G<node>.DAT and the files beside it, as the
// programs use them. This is the engine's face; its other headers are its own.
//
// The file is a plain sequence of 1769-byte records, no header (store/record_bytes.h). Positions
// and counts are 32-bit. A partial record at the end (left by an older version or a crash) is
// not one of the records: it is never read, and the next append writes over it. Only the first
// kMaxRecords records count, whatever the file's size; a new record past them is refused with
// the write error EFBIG.
//
// Reads take the shared lock a block of records at a time; every write takes the exclusive lock
// and goes through the journal G<node>.JNL (store/record_journal.h), so a record is always
// whole, old or new, and on disk once the write returns. Each of these files is opened as its
// kind must be (platform/file_kinds.h), and what is not is refused with one line that says what
// it is, before anything is read from it or written: a character file is followed through a
// symbolic link but never cut through one, nor written while it has a second name; the journal
// and the queue are never links, second names nor the character file itself. A new record's place
// is the slot search's (store/slot_search.cpp), which starts from the free-slot note
// (store/free_slot_note.h) and lets one saver place the records of others waiting in the save queue
// G<node>.SVQ (store/save_queue.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"
#include "store/record_bytes.h"

namespace dwx {

// What a look-up that read every record without finding the caller saw of the free slots: none
// below bound, the first free one or the end, in the file as it stood then.
struct FreeSlotsSeen {
  int32_t bound = 0;
  File::Status file{};
};

// Result of looking a caller up.
struct CallerLookup {
  bool RecordFound = false;
  int32_t RecordIndex = 0;  // position of the record found, or the number of records
  // When the caller was not found in a file whose last change came well before the look-up:
  // where a new record's save starts to look while the file stands as then, so that a new
  // caller's look-up and save read the file once.
  std::optional<FreeSlotsSeen> free_slots;
};

// Makes the file empty when it is missing, never cutting one another node made meanwhile.
void CreateCharacterFile(const std::filesystem::path& file);

// Reads records from the first until one has user_number; last holds that record, or the last
// record read when none has it (nothing when the file holds no record). When none has it, the
// free slots seen are noted in the result if the file's last change before the look-up lies
// further back than file systems' coarsest times (two seconds): any write after the look-up
// began then changes the file's time, and the save no longer believes what was seen.
CallerLookup FindUserRecord(const std::filesystem::path& file, int16_t user_number,
                            std::optional<RecordBytes>& last);

using RecordVisit = std::function<bool(int32_t index, std::span<const uint8_t, kRecordSize> bytes)>;

// Reads the records from first on, a block at a time under the shared lock, and calls visit for
// each until it returns true. Returns the index it stopped at, or the number of records then.
int32_t ScanRecords(const std::filesystem::path& file, int32_t first, const RecordVisit& visit);

// Reads up to n records from first on under the shared lock into out (n * 1769 bytes); returns
// how many were read and sets count to the number of records.
int32_t ReadRecords(const std::filesystem::path& file, int32_t first, int32_t n, uint8_t* out,
                    int32_t& count);

// Reads the records at places, in that order, a block of places at a time under the shared lock
// (a write left unfinished is recovered first), and calls visit for each until it returns true;
// a place the file does not hold is passed over. For a reader that wants records in an order
// of its own: it opens the file once.
void ReadRecordsAt(const std::filesystem::path& file, std::span<const int32_t> places,
                   const RecordVisit& visit);

// Number of whole records.
int32_t RecordCount(const std::filesystem::path& file);

// Writes bytes as record index (index == count appends).
void WriteRecord(const std::filesystem::path& file, int32_t index,
                 std::span<const uint8_t, kRecordSize> bytes);

// What a write of a held record found at its place.
struct HeldRecordWrite {
  bool written = false;
  bool in_file = false;  // the place is one of the file's records; before holds it
  RecordBytes before{};  // the record as it stood just before the write (or instead of it)
  int32_t count = 0;     // the number of records
};

// Under the exclusive lock: writes bytes as record index only while the record there still holds
// user_number; a place past the last record holds nobody.
HeldRecordWrite WriteHeldRecord(const std::filesystem::path& file, int32_t index,
                                int16_t user_number, std::span<const uint8_t, kRecordSize> bytes);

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

// Saves the caller's record: at lookup.RecordIndex when the record was found and still holds
// the caller, else into a free slot (UserNumber 0), else appended. The search for a free slot
// reads under the shared lock; under the exclusive lock only the slot found and the records
// added since are checked. Without a free-slot note the look starts from lookup.free_slots when
// the file still stands as the look-up saw it. Returns the position written.
int32_t SaveCallerRecord(const std::filesystem::path& file, const CallerLookup& lookup,
                         std::span<const uint8_t, kRecordSize> bytes);

// The journal of a character file: the same name with the extension .JNL.
std::filesystem::path JournalPath(const std::filesystem::path& character_file);

// True when the journal holds something: a write that did not finish, or one to discard. What
// is not a journal of the file holds nothing (every write refuses it).
bool JournalPending(const std::filesystem::path& character_file);

// How the log and dwxcheck number a record: "record 4" for index 3, counted from 1.
std::string RecordNumber(int32_t index);

// How the log names a record: "G1.DAT record 4 (user 17)".
std::string RecordName(const std::filesystem::path& file, int32_t index, int16_t user_number);

// A file of a character file (itself, its journal or its save queue) that is not what its kind
// must be (platform/file_kinds.h), in the words that its refusal uses.
struct StoreFileProblem {
  std::filesystem::path file;
  std::string why;
};

// What the programs would refuse of file and the files beside it, as they stand: the character
// file as it is written (and, when it ends in a partial record, as that is cut off), the journal
// and the save queue as they are read, and either of them being the character file itself.
// Changes nothing; empty when all is well (missing files are).
std::vector<StoreFileProblem> CharacterFileProblems(const std::filesystem::path& file);

}  // namespace dwx
