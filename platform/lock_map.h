#pragma once
// Every lock the programs take, by name. Each has one purpose, one place (a file and a byte
// range), a rank in the order and a timeout. A program holding a lock asks only for locks of a
// higher rank; none is held across a prompt or any other wait for a person (the started programs
// it holds one for, the decoder and ARGRANT.EXE / ARREVOKE.EXE, ask nothing). Every wait sleeps in
// the kernel until the lock is free (platform/lock_wait.h) and ends at the timeout with
// IoError{"lock", file}, which the programs report as "cannot lock <file>".
//
// rank 0  kBackupSet    the backup directory itself (flock, exclusive).
//         One dwxbackup at a time writes a set into a directory: from removing the temporaries
//         a killed run left until its last rename. It takes the character files' locks below
//         meanwhile. 60 s.
// rank 1  kUnpackRun    DWXUNPK.LCK in the current directory, the whole file (flock, exclusive;
//                       made when missing, never removed, refused when not a regular file).
//         Guards what an unpack does to the game directory: a character file put aside as
//         G<n>.$$$, the decoder's output and temporaries, the put-back. dwxunpk holds it for its
//         start-up tidy and then for each confirmed file, from putting the old file aside to
//         the end of that file's work; never across the prompt. 60 s.
// rank 2  kHandOff      the current directory itself (flock, exclusive).
//         Guards NUMBER.DAT, which every node writes under that one name: from writing it until
//         it is removed, ARGRANT.EXE / ARREVOKE.EXE run in between. chargen after a save and
//         dwxedit after a delete, with no character file's lock held. 10 s.
// rank 3  kSearch       G<node>.DAT, byte 2^62 + 2 (fcntl open-file-description lock; a byte
//                       apart from the gate, so that the two never merge into one lock whose
//                       release wakes every saver waiting for the search).
//         One free-slot searcher at a time: a saver of a new record takes it exclusive before it
//         reads the file for a free slot and holds it until its record is written; the other
//         savers wait for it shared, then read the free-slot note it left under kRecords taken
//         for their write. 5 s.
// rank 4  kWritersGate  G<node>.DAT, byte 2^62 (fcntl open-file-description lock).
//         Keeps readers from starving a writer: a writer holds it exclusive from before it waits
//         for kRecords until it unlocks; a reader takes it shared only to get in (it waits while a
//         writer holds it or waits) and lets it go once it holds kRecords. A saver that appended
//         waits for it shared, holding nothing, before its sync, so the syncs of many appends come
//         together after their writes (when the wait ends without it, the sync comes anyway).
//         5 s. A saver of a new record that finds the gate taken queues its record instead (see
//         kQueued) and waits for the gate shared: whoever holds it may have placed the record.
// rank 5  kRecords      G<node>.DAT, bytes [0, 2^62) (fcntl open-file-description lock).
//         The records, and the journal G<node>.JNL beside them with its free-slot note, which have
//         no lock of their own: shared while a reader reads a block of at most 256 records (the
//         encoder's whole read for dwxpack, dwxbackup's copy and dwxcheck's check), exclusive
//         while a writer recovers the journal and writes one record through it. Every program
//         that reads or writes a character file. 5 s.
// ------  kQueued       G<node>.DAT, byte 2^62 + 4 (shared), and in the save queue G<node>.SVQ
//         kQueuePlace   byte k for place k (exclusive) and
//         kQueueToken   byte 2^40 + token for a queued record's token (exclusive).
//         Never waited for, so outside the order. A saver of a new record that would wait for the
//         searcher or the writers' gate takes a free place of the queue (the first whose lock it
//         gets), puts its record there under a token it holds the lock of, and holds kQueued
//         shared until it leaves. A saver holding kRecords exclusive that finds kQueued held
//         places every queued record whose place and token are held (so whose saver still
//         waits) and whose claim it gets (kQueueClaim), and notes where in the queue's table;
//         store/save_queue.h has the layout.
// rank 6  kQueueClaim   G<node>.SVQ, byte 2^41 + k for place k (exclusive).
//         Who owns a queued record: the holder of kRecords takes the claim of a place without
//         waiting before it decides to place the record there, and holds it until that record
//         is placed and noted or it gave up; a saver that leaves the queue without kRecords
//         (its wait ran out, or failed) waits for its place's claim before it decides whether
//         its record was placed, and holds it until its place and token are let go. The holder
//         waits for no lock while it holds a claim, only for the disk, so that wait has no
//         timeout.
// rank 7  kLogRotation  DWX.LOG, the whole file (flock, exclusive).
//         Only the rotation: renaming a full log to DWX.LOG.1, so two programs never rotate one
//         log twice. Any program, while it may hold any lock above. 50 ms; then the line is
//         appended without rotating.
// rank 8  kSentSequence SENT.LCK in the game directory, the whole file (flock, exclusive; made
//         when missing, never removed).
//         Guards SENT.SEQ, the sequence of this BBS's league packets: dwxpack reads, raises and
//         replaces it for its own file, holding no other lock and asking for none. 60 s.
//
// fcntl locks belong to the open file description, so two opens in one process exclude each
// other as two processes do; flock locks likewise. Both go when the holder closes the file or
// ends, however it ends.
//
// Each lock carries its rank; where assertions are on (the tests' builds), a thread that waits
// for a lock while it holds one of the same or a higher rank ends at once, naming both
// (platform/lock_order.h), so that a wrong order fails a test instead of waiting for a deadlock.

#include <cstdint>

#include "platform/file_names.h"

namespace dwx::locks {

// Locks outside the order: never waited for.
inline constexpr int kUnranked = -1;

// A byte range of a character file.
struct ByteRange {
  int64_t start;
  int64_t length;
  int timeout_ms;
  int rank = kUnranked;
  const char* name = "a queue lock";
};

// A whole-file lock on a file of a directory, or (file empty) on the directory itself.
struct DirectoryLockSpec {
  const char* file;
  int timeout_ms;
  int rank = kUnranked;
  const char* name = "a lock";
};

inline constexpr int64_t kGateByte = int64_t{1} << 62;

inline constexpr DirectoryLockSpec kBackupSet{"", 60'000, 0, "kBackupSet"};
inline constexpr DirectoryLockSpec kUnpackRun{names::kUnpackLock, 60'000, 1, "kUnpackRun"};
inline constexpr DirectoryLockSpec kHandOff{"", 10'000, 2, "kHandOff"};
inline constexpr ByteRange kSearch{kGateByte + 2, 1, 5'000, 3, "kSearch"};
inline constexpr ByteRange kWritersGate{kGateByte, 1, 5'000, 4, "kWritersGate"};
inline constexpr ByteRange kRecords{0, kGateByte, 5'000, 5, "kRecords"};
inline constexpr ByteRange kQueued{kGateByte + 4, 1, 0};
inline constexpr int64_t kQueueTokenByte = int64_t{1} << 40;
inline constexpr ByteRange QueuePlace(int place) { return {place, 1, 0}; }
inline constexpr ByteRange QueueToken(uint64_t token) {
  return {kQueueTokenByte + static_cast<int64_t>(token), 1, 0};
}
inline constexpr int64_t kQueueClaimByte = int64_t{1} << 41;
inline constexpr ByteRange QueueClaim(int place) {
  return {kQueueClaimByte + place, 1, 0, 6, "kQueueClaim"};
}
inline constexpr int kLogRotationTimeoutMs = 50;
inline constexpr int kLogRotationRank = 7;
inline constexpr DirectoryLockSpec kSentSequence{names::kSentLock, 60'000, 8, "kSentSequence"};

}  // namespace dwx::locks
