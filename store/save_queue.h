#pragma once
// The save queue G<node>.SVQ beside a character file: new records waiting for whichever saver
// holds the file's exclusive lock to place them, so that many new callers saving at once take
// the lock about once instead of once each. A saver that would wait for the lock queues its
// record and sleeps until the holder lets the lock go; the holder places every record queued by
// a saver that still waits, notes in the queue's table where each went, and lets go; the waiters
// read where theirs went and sync the file themselves. The locks (kQueued, kQueuePlace,
// kQueueToken, kQueueClaim) are in platform/lock_map.h.
//
// Who owns a queued record, so that a saver is told "saved" exactly when its record is in the
// file, whoever ends or is killed when:
// 1. A record is queued under its saver's locks of its place and of its token, taken before its
//    bytes are written there; they go with the saver however it ends.
// 2. A holder (kRecords exclusive) takes a place's claim without waiting, and then sees the
//    place and the token still held, before it decides to place that record; it keeps the claim
//    until the record is placed, synced and noted as placed, or it gave up. A claim it does not
//    get, or a saver no longer there once it has it, and the record is left alone.
// 3. A saver leaves the queue either under kRecords (no holder can be placing then), or once its
//    record is noted as placed and is there (a holder places no such record again), or else
//    (its wait ran out, or failed) only through Withdraw: it waits for its place's claim, then
//    decides from the table and the file (noted there, by a holder that finished or one that
//    ended midway, and the record is there: placed; else not), and lets its token and place go
//    before the claim. From its claim on, no holder places the record; once it is let go, none
//    sees the saver there. A saver that leaves clears its place's mark first, so that holders
//    pass over places whose saver is gone without a lock (a killed saver's stays: its locks say).
// 4. "Placed" is noted only after the file's sync; a record found where a holder began to place
//    it (noted as being placed) is synced by its saver before it is told.
// So a holder killed while it holds claims lets them go, and the saver decides from the file; a
// saver killed is never told, whatever the holder did.
//
// The queue is never synced (after a crash nobody waits) and is taken only as a save queue must
// be (platform/file_kinds.h): a regular file of one name, reached without a link, and never the
// character file itself. A saver that cannot queue waits for the lock as it would without the
// queue; one whose queue is refused logs the refusal.
//
// Layout, little-endian, in segments of 128 places each, segment s from byte s * 234496: a table
// of 128 entries of 24 bytes from the segment's start, token (8), position (4), state (4: 1
// being placed there, 2 placed), checksum (8); the record of the segment's place k (place
// 128 s + k of the queue) at 4096 + 1800 k from its start: "DWXQ", 4 zero bytes, token (8), the
// record (1769), 7 zero bytes, checksum (8). A checksum is FNV-1a over the entry's or place's
// other bytes. The queue grows with its savers: a saver tries a few places of each segment in
// turn (8, as its token picks them) and takes the first it gets, so the file grows a segment at
// a time as more savers wait at once, up to kQueueSegments; a holder reads no further than the
// file goes. (Older versions know the first segment only: a record queued past it is placed by
// a holder of this version, or its saver takes the lock itself.)

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "platform/file.h"
#include "store/record_bytes.h"

namespace dwx {

inline constexpr int kQueueSegmentPlaces = 128;
inline constexpr int kQueueSegments = 16;
inline constexpr int kQueuePlaces = kQueueSegmentPlaces * kQueueSegments;

std::filesystem::path SaveQueuePath(const std::filesystem::path& character_file);

// Whether record position of the character file (open) holds bytes.
bool HoldsRecordAt(File& file, int32_t position, std::span<const uint8_t, kRecordSize> bytes);

// One saver's record in the queue, until it leaves.
class QueuedRecord {
 public:
  QueuedRecord() = default;
  ~QueuedRecord() { Leave(); }
  QueuedRecord(const QueuedRecord&) = delete;
  QueuedRecord& operator=(const QueuedRecord&) = delete;

  // Queues bytes as a new record of file (open read-write). False, with nothing queued, when the
  // queue cannot take it: every place taken, something else in its place, an I/O error.
  bool Queue(File& file, std::span<const uint8_t, kRecordSize> bytes);
  bool queued() const { return queue_.is_open(); }
  // Where a holder of the lock placed it, once one has and the record is there.
  std::optional<int32_t> Placed();
  // Under the exclusive lock of the file: also where a holder that ended midway began to place
  // it, when the record is there.
  std::optional<int32_t> PlacedUnderLock(File& file);
  // Leaves the queue, waiting first for a holder that is placing the record: where it was
  // placed (by a holder that finished, or one that ended midway: sync the file before telling),
  // or nothing, and then no holder ever places it. A failed lock or read counts as not placed.
  std::optional<int32_t> Withdraw();
  // Withdraws, whatever it finds.
  void Leave() { Withdraw(); }
  // Leaves without waiting for a claim, where no holder can be placing the record: under the
  // file's exclusive lock, or once Placed told where it went.
  void LeaveSettled();

 private:
  // Where the table notes the record as begun or placed, when the record is there.
  std::optional<int32_t> NotedAndThere(File& file);
  // Clears the place's mark, so that no holder takes what it holds for a waiting record.
  void ClearPlace();
  void Forget();

  File* file_ = nullptr;
  File queue_;
  int place_ = -1;
  uint64_t token_ = 0;
  RecordBytes bytes_{};
};

// A record waiting in the queue, as the holder of the lock reads it.
struct WaitingRecord {
  int place;
  uint64_t token;
  RecordBytes bytes;
  // Where a holder noted it goes (it may have ended before the write), or went (noted_placed);
  // the record there decides.
  std::optional<int32_t> noted_at;
  bool noted_placed;
};

// The queue's table and the records of the savers that still wait, as the holder of the
// exclusive lock reads them. Every failure is IoError.
class QueueTable {
 public:
  // Opens the queue of character_file (open), when there is one.
  explicit QueueTable(File& character_file);
  // The waiting records, each claimed (kQueueClaim) until the table is closed.
  std::vector<WaitingRecord> Waiting();
  // Notes where each record goes (placed false: before it is written) or went.
  void Note(std::span<const WaitingRecord> records, std::span<const int32_t> positions,
            bool placed);

 private:
  File queue_;
  std::vector<std::vector<uint8_t>> tables_;  // each segment's table as read, then noted
};

}  // namespace dwx
