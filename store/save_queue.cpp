#include "store/save_queue.h"

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/event_log.h"
#include "platform/exit.h"
#include "platform/file_names.h"
#include "platform/lock_map.h"
#include "store/journal_fields.h"

namespace dwx {

namespace {

using journal_fields::Checksum;
using journal_fields::Get32;
using journal_fields::Get64;
using journal_fields::Put32;
using journal_fields::Put64;

constexpr size_t kEntrySize = 24;
constexpr size_t kEntryChecksumAt = 16;
constexpr int64_t kPlacesAt = 4096;
constexpr size_t kPlaceSize = 1800;
constexpr size_t kRecordAt = 16;
constexpr size_t kPlaceChecksumAt = kPlaceSize - 8;
constexpr char kMagic[4] = {'D', 'W', 'X', 'Q'};
constexpr uint32_t kBeingPlaced = 1;
constexpr uint32_t kPlacedState = 2;
constexpr uint64_t kTokenMask = (uint64_t{1} << 40) - 1;
constexpr int64_t kSegmentSize = kPlacesAt + int64_t{kQueueSegmentPlaces} * kPlaceSize;
constexpr size_t kTableSize = kQueueSegmentPlaces * kEntrySize;
// The places a saver tries in each segment before the next.
constexpr uint64_t kTriesInSegment = 8;

int64_t SegmentAt(int segment) { return static_cast<int64_t>(segment) * kSegmentSize; }
int SegmentOf(int place) { return place / kQueueSegmentPlaces; }
int InSegment(int place) { return place % kQueueSegmentPlaces; }
int64_t PlaceAt(int place) {
  return SegmentAt(SegmentOf(place)) + kPlacesAt +
         static_cast<int64_t>(InSegment(place)) * static_cast<int64_t>(kPlaceSize);
}
int64_t EntryAt(int place) {
  return SegmentAt(SegmentOf(place)) +
         static_cast<int64_t>(InSegment(place)) * static_cast<int64_t>(kEntrySize);
}

// The queue as a save queue must be, and never the character file itself.
File OpenQueue(File& character, File::Mode mode) {
  const std::filesystem::path path = SaveQueuePath(character.path());
  File queue(path, FileKind::kSaveQueue, mode);
  const File::Status own = queue.Stat(), of = character.Stat();
  if (own.device == of.device && own.inode == of.inode) {
    RefuseFile(path, SameFileProblem(FileKind::kSaveQueue, character.path().filename().string()));
  }
  return queue;
}

// A queue refused for what it is, told once by each saver that would have used it.
void LogRefusedQueue(const IoError& e) {
  if (e.reason.empty()) return;
  if (EventLog* log = RunLog()) log->Write("save queue not used: " + IoErrorReport(e));
}

uint64_t NewToken() {
  std::random_device device;
  uint64_t token = 0;
  while (token == 0) {
    token = ((static_cast<uint64_t>(device()) << 32) ^ device()) & kTokenMask;
  }
  return token;
}

std::vector<uint8_t> EncodePlace(uint64_t token, std::span<const uint8_t, kRecordSize> bytes) {
  std::vector<uint8_t> b(kPlaceSize, 0);
  std::memcpy(b.data(), kMagic, sizeof kMagic);
  Put64(b, 8, token);
  std::copy(bytes.begin(), bytes.end(), b.begin() + kRecordAt);
  Put64(b, kPlaceChecksumAt, Checksum(b, kPlaceChecksumAt));
  return b;
}

struct Entry {
  uint64_t token;
  int32_t position;
  uint32_t state;
};

std::optional<Entry> DecodeEntry(std::span<const uint8_t> b) {
  if (b.size() < kEntrySize ||
      Get64(b, kEntryChecksumAt) != Checksum(b.first(kEntrySize), kEntryChecksumAt)) {
    return std::nullopt;
  }
  const Entry e{Get64(b, 0), static_cast<int32_t>(Get32(b, 8)), Get32(b, 12)};
  if (e.position < 0 || (e.state != kBeingPlaced && e.state != kPlacedState)) return std::nullopt;
  return e;
}

std::optional<Entry> ReadEntry(File& queue, int place, uint64_t token) {
  std::vector<uint8_t> b(kEntrySize);
  queue.Seek(EntryAt(place));
  if (queue.Read(b.data(), b.size()) != b.size()) return std::nullopt;
  std::optional<Entry> e = DecodeEntry(b);
  if (!e || e->token != token) return std::nullopt;
  return e;
}

}  // namespace

std::filesystem::path SaveQueuePath(const std::filesystem::path& character_file) {
  std::filesystem::path path = character_file;
  path.replace_extension(names::kSaveQueueExtension);
  return path;
}

bool QueuedRecord::Queue(File& file, std::span<const uint8_t, kRecordSize> bytes) {
  Leave();
  try {
    File queue = OpenQueue(file, File::Mode::OpenOrCreate);
    uint64_t token = NewToken();
    for (int tries = 0; !queue.TryLockRange(locks::QueueToken(token), false); ++tries) {
      if (tries == 8) return false;
      token = NewToken();
    }
    // The places of each segment are tried from one the token picks, in steps the token picks
    // too (odd, so that they go round every place), so that many savers at once find theirs in a
    // try or two rather than queueing along a run of taken places, and a full segment costs a
    // saver a few tries only.
    const uint64_t start = token % kQueueSegmentPlaces;
    const uint64_t step = (token / kQueueSegmentPlaces) % (kQueueSegmentPlaces / 2) * 2 + 1;
    int place = -1;
    for (int segment = 0; segment < kQueueSegments && place < 0; ++segment) {
      for (uint64_t i = 0; i < kTriesInSegment && place < 0; ++i) {
        const int k = segment * kQueueSegmentPlaces +
                      static_cast<int>((start + i * step) % kQueueSegmentPlaces);
        if (queue.TryLockRange(locks::QueuePlace(k), false)) place = k;
      }
    }
    if (place < 0) return false;
    // Every lock first: once the record is whole in its place, its saver is there to be told.
    // A write that fails leaves a place whose checksum no holder takes.
    if (!file.TryLockRange(locks::kQueued, /*shared=*/true)) return false;
    const std::vector<uint8_t> b = EncodePlace(token, bytes);
    try {
      queue.Seek(PlaceAt(place));
      queue.Write(b.data(), b.size());
    } catch (const IoError&) {
      file.UnlockRange(locks::kQueued);
      throw;
    }
    file_ = &file;
    queue_ = std::move(queue);
    place_ = place;
    token_ = token;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin());
    return true;
  } catch (const IoError& e) {
    LogRefusedQueue(e);
    return false;  // the saver waits for the lock as without the queue
  }
}

bool HoldsRecordAt(File& file, int32_t position, std::span<const uint8_t, kRecordSize> bytes) {
  if (position < 0 || position >= WholeRecords(file.Size())) return false;
  RecordBytes now{};
  file.Seek(static_cast<int64_t>(position) * static_cast<int64_t>(kRecordSize));
  file.ReadExact(now.data(), now.size());
  return std::equal(now.begin(), now.end(), bytes.begin());
}

std::optional<int32_t> QueuedRecord::Placed() {
  if (!queued()) return std::nullopt;
  try {
    // The table says where; the record there says whether (else the saver goes on as if not
    // yet placed, and checks again under the lock).
    const std::optional<Entry> e = ReadEntry(queue_, place_, token_);
    if (e && e->state == kPlacedState && HoldsRecordAt(*file_, e->position, bytes_))
      return e->position;
  } catch (const IoError&) {
    // not known
  }
  return std::nullopt;
}

std::optional<int32_t> QueuedRecord::NotedAndThere(File& file) {
  std::optional<Entry> e;
  try {
    e = ReadEntry(queue_, place_, token_);
    // Placed, or begun by a holder that ended before it noted the end: placed when the record
    // is there.
    if (e && HoldsRecordAt(file, e->position, bytes_)) return e->position;
  } catch (const IoError&) {
    // not known: not placed
  }
  return std::nullopt;
}

std::optional<int32_t> QueuedRecord::PlacedUnderLock(File& file) {
  if (!queued()) return std::nullopt;
  return NotedAndThere(file);
}

std::optional<int32_t> QueuedRecord::Withdraw() {
  if (!queued()) return std::nullopt;
  std::optional<int32_t> placed;
  bool claimed = false;
  try {
    // A holder that is placing the record holds the claim until it is done, and waits for
    // nothing meanwhile.
    queue_.WaitLockRange(locks::QueueClaim(place_));
    claimed = true;
    placed = NotedAndThere(*file_);
  } catch (const IoError&) {
    // the claim's lock failed (never its wait): not known, told as not placed
  }
  // The place and token go before the claim: a holder that gets the claim afterwards finds the
  // saver gone.
  ClearPlace();
  queue_.UnlockRange(locks::QueueToken(token_));
  queue_.UnlockRange(locks::QueuePlace(place_));
  file_->UnlockRange(locks::kQueued);
  if (claimed) queue_.UnlockRange(locks::QueueClaim(place_));
  Forget();
  return placed;
}

void QueuedRecord::LeaveSettled() {
  if (!queued()) return;
  ClearPlace();
  file_->UnlockRange(locks::kQueued);
  Forget();  // the place and the token go with the queue's close
}

void QueuedRecord::ClearPlace() {
  static constexpr uint8_t kCleared[sizeof kMagic] = {};
  try {
    queue_.Seek(PlaceAt(place_));
    queue_.Write(kCleared, sizeof kCleared);
  } catch (const IoError&) {
    // a holder then looks at the place's locks, which say the saver is gone
  }
}

void QueuedRecord::Forget() {
  try {
    queue_.Close();
  } catch (const IoError&) {
    // the locks went with the close all the same
  }
  queue_ = File();
  file_ = nullptr;
}

QueueTable::QueueTable(File& character_file)
    : queue_(OpenQueue(character_file, File::Mode::ReadWrite)) {}

std::vector<WaitingRecord> QueueTable::Waiting() {
  const int64_t size = std::min<int64_t>(queue_.Size(), SegmentAt(kQueueSegments));
  std::vector<WaitingRecord> waiting;
  std::vector<uint8_t> all;
  tables_.clear();
  for (int segment = 0; SegmentAt(segment) < size; ++segment) {
    // A segment as far as the file holds it.
    const int64_t start = SegmentAt(segment);
    all.assign(static_cast<size_t>(kSegmentSize), 0);
    queue_.Seek(start);
    const size_t got =
        queue_.Read(all.data(), static_cast<size_t>(std::min(kSegmentSize, size - start)));
    tables_.emplace_back(all.begin(), all.begin() + kTableSize);
    for (int k = 0; k < kQueueSegmentPlaces; ++k) {
      const int place = segment * kQueueSegmentPlaces + k;
      const auto at = static_cast<size_t>(PlaceAt(place) - start);
      if (at + kPlaceSize > got) break;
      const std::span<const uint8_t> b(all.data() + at, kPlaceSize);
      if (std::memcmp(b.data(), kMagic, sizeof kMagic) != 0 ||
          Get64(b, kPlaceChecksumAt) != Checksum(b, kPlaceChecksumAt)) {
        continue;
      }
      WaitingRecord w{place, Get64(b, 8), {}, std::nullopt, false};
      std::copy_n(b.begin() + kRecordAt, kRecordSize, w.bytes.begin());
      if (UserNumberOf(w.bytes) == 0) continue;  // a free slot's bytes are no one's record
      // Its saver still waits: it holds the place and the token, seen once the place is claimed,
      // so that the saver cannot leave meanwhile without waiting for this holder. (A saver that
      // left cleared its place's mark: the places looked at here are nearly all waiting ones.)
      if (!queue_.TryLockRange(locks::QueueClaim(place), false)) continue;
      if (!queue_.HeldByOther(locks::QueuePlace(place)) ||
          !queue_.HeldByOther(locks::QueueToken(w.token))) {
        queue_.UnlockRange(locks::QueueClaim(place));
        continue;
      }
      const std::optional<Entry> e =
          DecodeEntry(std::span<const uint8_t>(tables_.back())
                          .subspan(static_cast<size_t>(k) * kEntrySize, kEntrySize));
      if (e && e->token == w.token) {
        w.noted_at = e->position;
        w.noted_placed = e->state == kPlacedState;
      }
      waiting.push_back(w);
    }
  }
  return waiting;
}

void QueueTable::Note(std::span<const WaitingRecord> records, std::span<const int32_t> positions,
                      bool placed) {
  std::vector<bool> changed(tables_.size(), false);
  for (size_t i = 0; i < records.size(); ++i) {
    const auto segment = static_cast<size_t>(SegmentOf(records[i].place));
    if (positions[i] < 0 || segment >= tables_.size()) continue;
    std::vector<uint8_t> e(kEntrySize, 0);
    Put64(e, 0, records[i].token);
    Put32(e, 8, static_cast<uint32_t>(positions[i]));
    Put32(e, 12, placed ? kPlacedState : kBeingPlaced);
    Put64(e, kEntryChecksumAt, Checksum(e, kEntryChecksumAt));
    std::copy(e.begin(), e.end(),
              tables_[segment].begin() +
                  static_cast<std::ptrdiff_t>(static_cast<size_t>(InSegment(records[i].place)) *
                                              kEntrySize));
    changed[segment] = true;
  }
  for (size_t segment = 0; segment < tables_.size(); ++segment) {
    if (!changed[segment]) continue;
    queue_.Seek(SegmentAt(static_cast<int>(segment)));
    queue_.Write(tables_[segment].data(), tables_[segment].size());
  }
}

}  // namespace dwx
