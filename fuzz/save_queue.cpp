// The save queue beside a character file, whatever it holds: the input's bytes as the queue,
// then one saver that really waits queues its record, then the input forges table entries (for
// that saver's token or others, any state and position) and places holding records under tokens
// nobody holds, all with valid checksums. Then another saver saves a new record. Properties: the
// saver's own record and the waiting one are each in the file exactly once and where each is
// told; every other record stays as it was, and nothing else is added: a queued record whose
// saver is gone is never placed, whatever the table says.

#include "store/save_queue.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/character.h"
#include "fuzz/check.h"
#include "fuzz/file_inputs.h"
#include "platform/exit.h"
#include "platform/file.h"
#include "store/journal_fields.h"
#include "store/record_journal.h"
#include "store/store.h"

namespace {

using fuzz::Input;
using fuzz::ReadAll;
using fuzz::WorkDir;
using fuzz::WriteAll;

using dwx::journal_fields::Checksum;
using dwx::journal_fields::Put32;
using dwx::journal_fields::Put64;

constexpr size_t kRecord = dwx::kRecordSize;
// The queue's layout (store/save_queue.h): its first two segments of places.
constexpr size_t kEntrySize = 24;
constexpr size_t kPlacesAt = 4096;
constexpr size_t kPlaceSize = 1800;
constexpr size_t kSegmentPlaces = dwx::kQueueSegmentPlaces;
constexpr size_t kSegmentSize = kPlacesAt + kSegmentPlaces * kPlaceSize;
constexpr int kPlaces = 2 * dwx::kQueueSegmentPlaces;
constexpr size_t kQueueEnd = 2 * kSegmentSize;

size_t PlaceAt(int place) {
  const auto p = static_cast<size_t>(place);
  return p / kSegmentPlaces * kSegmentSize + kPlacesAt + p % kSegmentPlaces * kPlaceSize;
}
size_t EntryAt(int place) {
  const auto p = static_cast<size_t>(place);
  return p / kSegmentPlaces * kSegmentSize + p % kSegmentPlaces * kEntrySize;
}

void WriteAt(const std::filesystem::path& path, size_t at, const std::vector<uint8_t>& bytes) {
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(at));
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string Record(int16_t user) {
  dwx::CharacterRecord rec;
  dwx::MakeDefaultCharacter(rec, user, "Q" + std::to_string(user));
  const dwx::RecordBytes b = dwx::EncodeCharacter(rec);
  return {b.begin(), b.end()};
}

size_t Occurrences(const std::string& file, const std::string& record) {
  size_t n = 0;
  for (size_t at = 0; at + kRecord <= file.size(); at += kRecord) {
    if (file.compare(at, kRecord, record) == 0) ++n;
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkDir dir("queue");
  const std::filesystem::path file = dir.path / "G1.DAT";
  const std::filesystem::path queue = dwx::SaveQueuePath(file);
  Input in{data, size};

  // Up to 3 records, some free.
  const auto records = static_cast<int>(in.Take(1) % 4);
  const uint64_t free_mask = in.Take(1);
  std::string before;
  for (int i = 0; i < records; ++i) {
    before +=
        free_mask & (1u << i) ? std::string(kRecord, '\0') : Record(static_cast<int16_t>(i + 1));
  }
  WriteAll(file, before);
  std::filesystem::remove(dwx::JournalPath(file));
  WriteAll(queue, in.Bytes(std::min<uint64_t>(in.Take(2), kQueueEnd)));

  dwx::File waiting_file(file, dwx::File::Mode::ReadWrite);
  dwx::QueuedRecord waiting;
  const std::string waiting_record = Record(77);
  FUZZ_REQUIRE(waiting.Queue(
      waiting_file, std::span<const uint8_t, kRecord>(
                        reinterpret_cast<const uint8_t*>(waiting_record.data()), kRecord)));
  // The waiting saver's place and token, as the queue holds them.
  const std::string q = ReadAll(queue);
  int live_place = -1;
  uint64_t live_token = 0;
  for (int p = 0; p < kPlaces; ++p) {
    const size_t at = PlaceAt(p);
    if (at + kPlaceSize <= q.size() && q.compare(at + 16, kRecord, waiting_record) == 0 &&
        q.compare(at, 4, "DWXQ") == 0) {
      live_place = p;
      for (int i = 0; i < 8; ++i) {
        live_token |=
            static_cast<uint64_t>(static_cast<uint8_t>(q[at + 8 + static_cast<size_t>(i)]))
            << (8 * i);
      }
    }
  }
  FUZZ_REQUIRE(live_place >= 0);

  // Forged table entries and places, sealed.
  const auto forgeries = static_cast<int>(in.Take(1) % 6);
  for (int f = 0; f < forgeries; ++f) {
    const uint64_t kind = in.Take(1);
    const int place = kind & 1 ? live_place : static_cast<int>(in.Take(2) % kPlaces);
    const uint64_t token = kind & 2 ? live_token : in.Take(5) & ((uint64_t{1} << 40) - 1);
    if (kind & 4) {
      std::vector<uint8_t> e(kEntrySize, 0);
      Put64(e, 0, token);
      Put32(e, 8, static_cast<uint32_t>(in.Take(1) % 8));  // a position, often a real one
      Put32(e, 12, static_cast<uint32_t>(in.Take(1) % 3));
      Put64(e, 16, Checksum(e, 16));
      WriteAt(queue, EntryAt(place), e);
    } else if (place != live_place) {
      // A place with a record under a token nobody holds: its saver is gone.
      std::vector<uint8_t> b(kPlaceSize, 0);
      b[0] = 'D', b[1] = 'W', b[2] = 'X', b[3] = 'Q';
      Put64(b, 8, token);
      const std::string rec = Record(static_cast<int16_t>(100 + f));
      std::copy(rec.begin(), rec.end(), b.begin() + 16);
      Put64(b, kPlaceSize - 8, Checksum(b, kPlaceSize - 8));
      WriteAt(queue, PlaceAt(place), b);
    }
  }

  dwx::CharacterRecord saver;
  dwx::MakeDefaultCharacter(saver, 88, "Q88");
  int32_t saved = -1;
  try {
    saved = dwx::SaveCallerRecord(file, dwx::CallerLookup{}, dwx::EncodeCharacter(saver));
  } catch (const dwx::IoError&) {
    FUZZ_REQUIRE(false);
  }
  const std::string after = ReadAll(file);
  const std::string saver_record = Record(88);
  FUZZ_REQUIRE(after.size() % kRecord == 0);
  FUZZ_REQUIRE(saved >= 0 &&
               after.compare(static_cast<size_t>(saved) * kRecord, kRecord, saver_record) == 0);
  FUZZ_REQUIRE(Occurrences(after, saver_record) == 1);
  const std::optional<int32_t> placed = waiting.Placed();
  FUZZ_REQUIRE(placed.has_value());
  FUZZ_REQUIRE(after.compare(static_cast<size_t>(*placed) * kRecord, kRecord, waiting_record) == 0);
  FUZZ_REQUIRE(Occurrences(after, waiting_record) == 1);
  // Every record that was there stays; only free slots and the end take the two new ones.
  size_t added = 0;
  for (size_t at = 0; at < after.size(); at += kRecord) {
    const std::string now = after.substr(at, kRecord);
    if (at < before.size() && before.compare(at, kRecord, now) == 0) continue;
    FUZZ_REQUIRE(now == saver_record || now == waiting_record);
    FUZZ_REQUIRE(at >= before.size() ||
                 before.compare(at, kRecord, std::string(kRecord, '\0')) == 0);
    ++added;
  }
  FUZZ_REQUIRE(added == 2);
  waiting.Leave();
  return 0;
}
