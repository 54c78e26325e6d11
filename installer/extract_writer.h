#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "7zTypes.h"
#include "base/lock.h"
#include "base/scoped_handle.h"
#include "base/thread_checker.h"
#include "installer/extract_allocator.h"
#include "installer/extract_phase_clock.h"

namespace installer {

class Diagnostics;

// The file side of a 7z extraction, on a thread of its own beside the
// decoder.
//
// Writing a file takes a handful of system calls whose cost is mostly
// waiting (on the disk, on the file system, under Wine on its server), and
// an install pack has thousands of small files. Done one after the other
// with the decoding, that waiting adds up to more than the decoding itself;
// done here, it overlaps it. The decoding thread (the producer) sends
// commands in the order of the archive: text for standard output, folders,
// and for each file its start, its bytes and its end. The writer thread
// carries them out in the same order: it creates the file under a part name
// (extract_part_path.h) with the entry's attributes, writes the bytes while
// it checks their CRC, and at the end moves the file into place
// (extract_rename.h) or, when the decoder found the data bad or the CRC
// does not match, deletes it. So a damaged pack still never replaces a
// file, and what is on disk and on standard output when the extraction
// stops is what a one-thread extraction leaves. (The CRC is checked here
// because the decoding thread is the one that bounds the speed: every
// cycle it does not spend is won.)
//
// Files whose bytes the writer cannot take at the moment are the
// exception (any file while the writer is still busy with a long run of
// small ones; see TakesFile): rather than wait, the producer writes those
// itself, into a part file of its own (CreatePartFile), checks their CRC
// itself and hands the writer only the start and, with the open part file,
// the end. So the two threads share the work when the writer falls behind,
// while moving files into place, printing and failing stay with the writer,
// in archive order. A part file the writer then does not keep (an earlier
// file failed, the data was bad) is deleted.
//
// The bytes travel through a ring of kRingSize bytes from the extraction's
// allocator, and the commands waiting take at most kMaxCommandBytes: the
// producer waits when either is full, so memory stays bounded whatever the
// pack holds. Waking the other thread costs system calls on both sides (and
// under Wine round trips to its server, which on a busy machine take
// milliseconds), so the writer is woken only when half the ring (or a few
// dozen commands) is waiting for it and the producer only when half of it
// is free: some dozens of hand-overs for an install pack, not one per file.
//
// At the first failure (a part file that cannot be created, written, closed
// or moved into place: code 11; bytes whose CRC does not match: code 3) the
// writer prints its message, deletes the part file and from then on drops
// every command; failure() tells the producer to stop. Without a thread
// (Start(false), or when none can be started) every command is carried out at
// once on the producer's thread.
//
// Threads: everything but failed() on the producer's thread (the file
// thread that made the writer; checked); the writer thread is internal.
class ExtractWriter {
 public:
  static constexpr size_t kRingSize = 2 << 20;
  static constexpr size_t kMaxCommandBytes = 4 << 20;

  // `alloc` (the ring), `out` and the clocks are the caller's and outlive
  // the writer; `out` belongs to the writer from Start to Finish.
  // `dest`: the destination, a full path without a trailing separator.
  // `producer_clock` is charged with the producer's waits, `writer_phases`
  // (may be null) with the writer's work.
  ExtractWriter(ExtractAllocator* alloc, const std::wstring& dest,
                Diagnostics* out, PhaseClock* producer_clock,
                Extract7zPhaseSeconds* writer_phases);
  // Finishes.
  ~ExtractWriter();
  ExtractWriter(const ExtractWriter&) = delete;
  ExtractWriter& operator=(const ExtractWriter&) = delete;

  // Allocates the ring and, with `threaded`, starts the thread. SZ_OK, or
  // SZ_ERROR_MEM when the ring cannot be allocated.
  SRes Start(bool threaded);

  // Text for standard output.
  void Text(const std::string& text);
  // Creates `folder` (a full path below the destination) and its parents.
  void Folder(const std::wstring& folder);
  // Prints `text`, then starts the file `path` (a full path below the
  // destination) of `size` bytes with `attributes` (from the archive; 0 =
  // none), and prints `created_text` once its part file exists.
  void BeginFile(const std::string& text, const std::wstring& path,
                 DWORD attributes, UInt64 size,
                 const std::string& created_text);
  // True when the bytes of a file of `size` should go to the writer: a
  // file of up to half the ring that fits into it now, so that sending it
  // never waits, or a larger one when the writer has no more than a few
  // files to finish before it (it then writes its bytes as fast as they
  // come). False: the producer writes the file itself (BeginOwnFile).
  bool TakesFile(UInt64 size);
  // Room for the next bytes of the file: *size (more than 0) contiguous
  // bytes at the result; waits while the ring is full.
  Byte* Space(size_t* size);
  // The first `size` bytes at the last Space are the file's next ones.
  void Commit(size_t size);
  // Ends the file: with `keep` (all its bytes sent) it is moved into place
  // once its bytes match `expected_crc` (when `has_crc`), else its part file
  // is deleted. A mismatch fails the writer with code 3 (SZ_ERROR_CRC).
  void EndFile(bool keep, bool has_crc, UInt32 expected_crc);

  // A file the producer writes itself (see above): as BeginFile, with its
  // part file `part` already created, or empty when that failed (the writer
  // then fails there, as if it had failed to create it).
  void BeginOwnFile(const std::string& text, const std::wstring& path,
                    DWORD attributes, UInt64 size,
                    const std::string& created_text, const std::wstring& part);
  enum class OwnFileEnd { kKeep, kDrop, kWriteFailed };
  // Ends it: `file` is its part file, open (invalid when it was never
  // created); the writer owns it from now on. kKeep: all its bytes written
  // and checked; kWriteFailed: a write failed (the writer fails there).
  void EndOwnFile(base::ScopedKernelHandle file, OwnFileEnd end);

  // Creates the part file of `path` with `attributes` (from the archive):
  // a new file, never one that exists already, so no earlier entry and no
  // file of the user is overwritten by a part file. Stores its path and
  // handle (open for writing and renaming); false when no part name could
  // be created. Any thread.
  static bool CreatePartFile(const std::wstring& path, DWORD attributes,
                             std::wstring* part,
                             base::ScopedKernelHandle* file);

  // The code the writer failed with (11: a file could not be written; 3: a
  // CRC error), or SZ_OK while it has not. Any thread.
  int failure() const { return failure_.load(); }
  bool failed() const { return failure() != SZ_OK; }

  // Waits until every command is carried out, ends the thread and frees the
  // ring. SZ_OK, or the failure() code. Then done(), files() and
  // failed_file() are final. Further calls return the same.
  int Finish();

  // Bytes of the files whose part files were created (the running total of
  // the progress lines).
  UInt64 done() const { return done_; }
  // Files moved into place.
  uint32_t files() const { return files_; }
  // The number (1 for the first BeginFile) of the file that failed; 0 when
  // none did.
  uint32_t failed_file() const { return failed_file_; }
  // The most memory the waiting commands took at once (their strings come
  // from the heap, not from the extraction's allocator).
  size_t peak_command_bytes() const { return peak_queued_bytes_; }

 private:
  struct Command {
    enum Type { kText, kFolder, kBegin, kData, kEnd };
    Type type = kText;
    std::wstring path;     // kFolder, kBegin
    std::string text;      // kText; kBegin: printed first
    std::string created;   // kBegin: printed once the part file exists
    DWORD attributes = 0;  // kBegin
    UInt64 size = 0;       // kBegin: the file's size; kData: ring bytes
    bool keep = false;     // kEnd
    bool has_crc = false;  // kEnd: check the bytes against `crc`
    UInt32 crc = 0;
    // A file the producer writes: kBegin, its part file (empty: none could
    // be created); kEnd, the part file's handle and how the writing ended.
    bool own = false;
    std::wstring part;
    base::ScopedKernelHandle file;
    OwnFileEnd own_end = OwnFileEnd::kDrop;
  };

  static unsigned __stdcall ThreadMain(void* param);
  void RunThread();

  // Producer side. The lock is held in the *Locked functions.
  void Push(Command* command, size_t data_bytes);
  static size_t CostOf(const Command& command);
  void WaitForRoomLocked(size_t bytes, size_t cost);
  bool RoomForProducerLocked() const;
  void WakeWriterIfWaitingLocked(bool* wake);

  // Writer side.
  void Process(Command* command);
  void ProcessBegin(const Command& command);
  void ProcessData(size_t size);
  void ProcessEnd(Command* command);
  void Release(size_t ring_bytes, size_t cost);
  void CreateFolder(const std::wstring& folder);
  bool MoveIntoPlace();
  void DropPart();
  void Fail(int code);

  ExtractAllocator* alloc_;
  const std::wstring dest_;
  Diagnostics* out_;
  PhaseClock* producer_clock_;
  PhaseClock thread_clock_;
  Extract7zPhaseSeconds thread_phases_;
  Extract7zPhaseSeconds* writer_phases_;
  PhaseClock* writer_clock_;  // thread_clock_, or producer_clock_ inline
  ExtractBuffer ring_;
  // The producer's thread; the thread that carries out the commands (the
  // writer thread, or the producer's without one, and after Finish).
  base::ThreadChecker producer_thread_;
  base::ThreadChecker writer_thread_;
  bool threaded_ = false;
  bool finished_ = false;
  int result_ = SZ_OK;

  // Shared; under lock_.
  base::Lock lock_;
  std::deque<Command> commands_;
  uint64_t head_ = 0;           // ring bytes committed by the producer
  uint64_t tail_ = 0;           // ring bytes released by the writer
  size_t queued_bytes_ = 0;     // CostOf the commands not yet carried out
  size_t queued_commands_ = 0;  // and their number
  size_t peak_queued_bytes_ = 0;
  bool writer_waiting_ = false;
  bool producer_waiting_ = false;
  bool finishing_ = false;
  base::ScopedKernelHandle work_event_;  // wakes the writer
  base::ScopedKernelHandle room_event_;  // wakes the producer
  base::ScopedKernelHandle thread_;

  std::atomic<int> failure_{SZ_OK};

  // Writer side only (the producer reads the counts after Finish).
  std::set<std::wstring> folders_;  // created (or found) by this extraction
  std::wstring path_;               // the current file
  std::wstring part_;               // its part file
  DWORD attributes_ = 0;
  base::ScopedKernelHandle file_;  // the part file, while it is written
  bool in_file_ = false;           // between BeginFile and EndFile
  bool own_ = false;               // the current file is the producer's
  UInt32 crc_ = 0;                 // of the bytes of the current file
  uint32_t file_number_ = 0;
  uint32_t failed_file_ = 0;
  uint32_t files_ = 0;
  UInt64 done_ = 0;
};

}  // namespace installer
