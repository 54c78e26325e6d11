#include "installer/extract_writer.h"

#include <process.h>

#include <algorithm>
#include <utility>

#include "7zCrc.h"

#include "installer/extract_diagnostics.h"
#include "installer/extract_part_path.h"
#include "installer/extract_rename.h"
#include "installer/util/path_confinement.h"

namespace installer {

namespace {

constexpr int kCannotWrite = 11;  // SZ_ERROR_FAIL: output file trouble
// Commands waiting that are worth waking the writer for (the ends of files
// the producer wrote carry no ring bytes).
constexpr size_t kWakeCommands = 64;
// A large file goes through the ring when no more commands than these (a
// few small files) are waiting before it: the writer is done with them
// long before the producer has filled the ring.
constexpr size_t kLargeFileBacklog = 24;

using Phases = Extract7zPhaseSeconds;

}  // namespace

ExtractWriter::ExtractWriter(ExtractAllocator* alloc, const std::wstring& dest,
                             Diagnostics* out, PhaseClock* producer_clock,
                             Extract7zPhaseSeconds* writer_phases)
    : alloc_(alloc),
      dest_(dest),
      out_(out),
      producer_clock_(producer_clock),
      thread_clock_(writer_phases ? &thread_phases_ : nullptr),
      writer_phases_(writer_phases),
      writer_clock_(producer_clock),
      ring_(alloc) {
  // Bound to the thread that carries out the first command.
  writer_thread_.DetachFromThread();
}

ExtractWriter::~ExtractWriter() { Finish(); }

SRes ExtractWriter::Start(bool threaded) {
  QIV_CHECK_THREAD(producer_thread_);
  if (!ring_.Allocate(kRingSize)) return SZ_ERROR_MEM;
  if (!threaded) return SZ_OK;
  work_event_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  room_event_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (work_event_.valid() && room_event_.valid()) {
    thread_.Reset(reinterpret_cast<HANDLE>(_beginthreadex(
        nullptr, 0, &ExtractWriter::ThreadMain, this, 0, nullptr)));
  }
  // Without a thread the commands are carried out inline: slower, not wrong.
  threaded_ = thread_.valid();
  if (threaded_) writer_clock_ = &thread_clock_;
  return SZ_OK;
}

// --- Producer side ----------------------------------------------------------

void ExtractWriter::Text(const std::string& text) {
  QIV_CHECK_THREAD(producer_thread_);
  Command command;
  command.type = Command::kText;
  command.text = text;
  Push(&command, 0);
}

void ExtractWriter::Folder(const std::wstring& folder) {
  QIV_CHECK_THREAD(producer_thread_);
  Command command;
  command.type = Command::kFolder;
  command.path = folder;
  Push(&command, 0);
}

void ExtractWriter::BeginFile(const std::string& text, const std::wstring& path,
                              DWORD attributes, UInt64 size,
                              const std::string& created_text) {
  QIV_CHECK_THREAD(producer_thread_);
  Command command;
  command.type = Command::kBegin;
  command.text = text;
  command.path = path;
  command.attributes = attributes;
  command.size = size;
  command.created = created_text;
  Push(&command, 0);
}

bool ExtractWriter::TakesFile(UInt64 size) {
  QIV_CHECK_THREAD(producer_thread_);
  bool wake = false;
  {
    base::AutoLock lock(lock_);
    if (size <= kRingSize / 2) {
      // A file takes three commands: start, bytes (maybe in two pieces),
      // end.
      return kRingSize - static_cast<size_t>(head_ - tail_) >= size &&
             queued_bytes_ + 4 * sizeof(Command) <= kMaxCommandBytes;
    }
    if (queued_commands_ > kLargeFileBacklog) return false;
    // The writer clears what is waiting while the first bytes come.
    WakeWriterIfWaitingLocked(&wake);
  }
  if (wake) SetEvent(work_event_.get());
  return true;
}

Byte* ExtractWriter::Space(size_t* size) {
  QIV_CHECK_THREAD(producer_thread_);
  base::AutoLock lock(lock_);
  WaitForRoomLocked(1, sizeof(Command));
  const size_t start = static_cast<size_t>(head_ % kRingSize);
  const size_t free = kRingSize - static_cast<size_t>(head_ - tail_);
  *size = std::min(free, kRingSize - start);
  return ring_.data() + start;
}

void ExtractWriter::Commit(size_t size) {
  QIV_CHECK_THREAD(producer_thread_);
  Command command;
  command.type = Command::kData;
  command.size = size;
  Push(&command, size);
}

void ExtractWriter::EndFile(bool keep, bool has_crc, UInt32 expected_crc) {
  QIV_CHECK_THREAD(producer_thread_);
  Command command;
  command.type = Command::kEnd;
  command.keep = keep;
  command.has_crc = has_crc;
  command.crc = expected_crc;
  Push(&command, 0);
}

void ExtractWriter::BeginOwnFile(const std::string& text,
                                 const std::wstring& path, DWORD attributes,
                                 UInt64 size, const std::string& created_text,
                                 const std::wstring& part) {
  QIV_CHECK_THREAD(producer_thread_);
  Command command;
  command.type = Command::kBegin;
  command.text = text;
  command.path = path;
  command.attributes = attributes;
  command.size = size;
  command.created = created_text;
  command.own = true;
  command.part = part;
  Push(&command, 0);
}

void ExtractWriter::EndOwnFile(base::ScopedKernelHandle file, OwnFileEnd end) {
  QIV_CHECK_THREAD(producer_thread_);
  Command command;
  command.type = Command::kEnd;
  command.own = true;
  command.file = std::move(file);
  command.own_end = end;
  Push(&command, 0);
}

void ExtractWriter::Push(Command* command, size_t data_bytes) {
  if (!threaded_) {
    {
      base::AutoLock lock(lock_);
      head_ += data_bytes;
    }
    Process(command);
    return;
  }
  const size_t cost = CostOf(*command);
  bool wake = false;
  lock_.Acquire();
  WaitForRoomLocked(0, cost);
  commands_.push_back(std::move(*command));
  queued_bytes_ += cost;
  ++queued_commands_;
  peak_queued_bytes_ = std::max(peak_queued_bytes_, queued_bytes_);
  head_ += data_bytes;
  // Half the ring (or of the command room) waiting: worth waking the writer.
  if (head_ - tail_ >= kRingSize / 2 || queued_bytes_ >= kMaxCommandBytes / 2 ||
      commands_.size() >= kWakeCommands)
    WakeWriterIfWaitingLocked(&wake);
  lock_.Release();
  if (wake) SetEvent(work_event_.get());
}

size_t ExtractWriter::CostOf(const Command& command) {
  return sizeof(Command) +
         (command.path.size() + command.part.size()) * sizeof(wchar_t) +
         command.text.size() + command.created.size();
}

// Waits until `bytes` of the ring are free and a command of `cost` fits,
// with the writer awake (it may have been left sleeping on a small amount
// of work). A command larger than the whole room waits for an empty queue.
void ExtractWriter::WaitForRoomLocked(size_t bytes, size_t cost) {
  while ((queued_bytes_ != 0 && queued_bytes_ + cost > kMaxCommandBytes) ||
         kRingSize - static_cast<size_t>(head_ - tail_) < bytes) {
    producer_waiting_ = true;
    bool wake = false;
    WakeWriterIfWaitingLocked(&wake);
    lock_.Release();
    if (wake) SetEvent(work_event_.get());
    const PhaseClock::Phase previous = producer_clock_->Enter(&Phases::wait);
    WaitForSingleObject(room_event_.get(), INFINITE);
    producer_clock_->Enter(previous);
    lock_.Acquire();
  }
}

// A waiting producer is woken only when it can go on for a while: half the
// ring and half the command room free (or everything done).
bool ExtractWriter::RoomForProducerLocked() const {
  return queued_bytes_ <= kMaxCommandBytes / 2 &&
         kRingSize - static_cast<size_t>(head_ - tail_) >= kRingSize / 2;
}

void ExtractWriter::WakeWriterIfWaitingLocked(bool* wake) {
  if (writer_waiting_) {
    writer_waiting_ = false;
    *wake = true;
  }
}

int ExtractWriter::Finish() {
  QIV_CHECK_THREAD(producer_thread_);
  if (finished_) return result_;
  finished_ = true;
  if (thread_.valid()) {
    {
      base::AutoLock lock(lock_);
      finishing_ = true;
      writer_waiting_ = false;
    }
    SetEvent(work_event_.get());
    const PhaseClock::Phase previous = producer_clock_->Enter(&Phases::wait);
    WaitForSingleObject(thread_.get(), INFINITE);
    producer_clock_->Enter(previous);
    thread_.Close();
    // The thread is gone: what is left is carried out here.
    writer_thread_.DetachFromThread();
    if (writer_phases_) {
      Phases& to = *writer_phases_;
      const Phases& from = thread_phases_;
      to.diagnostics += from.diagnostics;
      to.folders += from.folders;
      to.create += from.create;
      to.write += from.write;
      to.finish += from.finish;
      to.idle += from.idle;
    }
  }
  // A file the producer never ended (it always ends them) is not kept.
  if (in_file_) {
    Command end;
    end.type = Command::kEnd;
    end.own = own_;
    ProcessEnd(&end);
  }
  ring_.Reset();
  result_ = failure();
  return result_;
}

// --- Writer side ------------------------------------------------------------

unsigned __stdcall ExtractWriter::ThreadMain(void* param) {
  static_cast<ExtractWriter*>(param)->RunThread();
  return 0;
}

void ExtractWriter::RunThread() {
  std::deque<Command> batch;
  for (;;) {
    bool wake_producer = false;
    lock_.Acquire();
    while (commands_.empty() && !finishing_) {
      writer_waiting_ = true;
      // Everything is written: a waiting producer may go on.
      if (producer_waiting_) {
        producer_waiting_ = false;
        wake_producer = true;
      }
      lock_.Release();
      if (wake_producer) SetEvent(room_event_.get());
      wake_producer = false;
      const PhaseClock::Phase previous = thread_clock_.Enter(&Phases::idle);
      WaitForSingleObject(work_event_.get(), INFINITE);
      thread_clock_.Enter(previous);
      lock_.Acquire();
    }
    writer_waiting_ = false;
    if (commands_.empty()) {  // finishing, and everything done
      lock_.Release();
      break;
    }
    batch.swap(commands_);
    if (producer_waiting_ && RoomForProducerLocked()) {
      producer_waiting_ = false;
      wake_producer = true;
    }
    lock_.Release();
    if (wake_producer) SetEvent(room_event_.get());
    for (Command& command : batch) {
      const size_t cost = CostOf(command);
      const size_t ring_bytes = command.type == Command::kData
                                    ? static_cast<size_t>(command.size)
                                    : 0;
      Process(&command);
      Release(ring_bytes, cost);
    }
    batch.clear();
  }
  thread_clock_.Enter(nullptr);
}

void ExtractWriter::Process(Command* command) {
  QIV_CHECK_THREAD(writer_thread_);
  const PhaseClock::Phase previous = writer_clock_->Enter(nullptr);
  switch (command->type) {
    case Command::kText:
      writer_clock_->Enter(&Phases::diagnostics);
      if (!failed()) out_->Print(command->text);
      break;
    case Command::kFolder:
      writer_clock_->Enter(&Phases::folders);
      if (!failed()) CreateFolder(command->path);
      break;
    case Command::kBegin:
      ProcessBegin(*command);
      break;
    case Command::kData:
      ProcessData(static_cast<size_t>(command->size));
      break;
    case Command::kEnd:
      ProcessEnd(command);
      break;
  }
  writer_clock_->Enter(previous);
}

void ExtractWriter::ProcessBegin(const Command& command) {
  ++file_number_;
  in_file_ = true;
  own_ = command.own;
  part_ = command.part;
  crc_ = CRC_INIT_VAL;
  if (failed()) return;
  writer_clock_->Enter(&Phases::diagnostics);
  out_->Print(command.text);
  path_ = command.path;
  attributes_ = command.attributes;

  bool created = !part_.empty();
  if (!own_) {
    // Archives listing a file without its folders are valid: create them.
    writer_clock_->Enter(&Phases::folders);
    const size_t cut = path_.find_last_of(L'\\');
    if (cut != std::wstring::npos && cut > dest_.size())
      CreateFolder(path_.substr(0, cut));
    writer_clock_->Enter(&Phases::create);
    created = CreatePartFile(path_, attributes_, &part_, &file_);
  }
  writer_clock_->Enter(&Phases::diagnostics);
  if (!created) {
    out_->Print("can not open output file");
    Fail(kCannotWrite);
    return;
  }
  done_ += command.size;
  out_->Print(command.created);
}

void ExtractWriter::ProcessData(size_t size) {
  if (!failed() && file_.valid()) {
    writer_clock_->Enter(&Phases::write);
    // Only this side moves the tail; the producer never writes over it.
    const Byte* data = ring_.data() + static_cast<size_t>(tail_ % kRingSize);
    crc_ = CrcUpdate(crc_, data, size);
    DWORD written = 0;
    if (!WriteFile(file_.get(), data, static_cast<DWORD>(size), &written,
                   nullptr) ||
        written != size) {
      writer_clock_->Enter(&Phases::diagnostics);
      out_->Print("can not write output file");
      DropPart();
      Fail(kCannotWrite);
    }
  }
  if (!threaded_) Release(size, 0);
}

void ExtractWriter::ProcessEnd(Command* command) {
  in_file_ = false;
  bool keep = command->keep;
  if (command->own) {
    // The part file the producer wrote is the writer's now: kept, or
    // deleted below.
    file_ = std::move(command->file);
    keep = command->own_end == OwnFileEnd::kKeep;
    if (!failed() && file_.valid() &&
        command->own_end == OwnFileEnd::kWriteFailed) {
      writer_clock_->Enter(&Phases::diagnostics);
      out_->Print("can not write output file");
      DropPart();
      Fail(kCannotWrite);
      return;
    }
  }
  if (failed() || !file_.valid()) {
    if (own_) DropPart();  // an earlier file failed: the part file goes
    return;
  }
  writer_clock_->Enter(&Phases::finish);
  if (!keep) {
    DropPart();
    return;
  }
  if (command->has_crc && CRC_GET_DIGEST(crc_) != command->crc) {
    DropPart();
    Fail(SZ_ERROR_CRC);
    return;
  }
  if (!MoveIntoPlace()) {
    Fail(kCannotWrite);
    return;
  }
  if (attributes_ & FILE_ATTRIBUTE_READONLY)
    SetFileAttributesW(path_.c_str(), attributes_);
  ++files_;
  writer_clock_->Enter(&Phases::diagnostics);
  out_->Print("\n");
}

// The writer is done with a command: its ring bytes and its share of the
// command room are free again.
void ExtractWriter::Release(size_t ring_bytes, size_t cost) {
  bool wake = false;
  {
    base::AutoLock lock(lock_);
    tail_ += ring_bytes;
    queued_bytes_ -= cost;
    if (cost != 0) --queued_commands_;
    if (producer_waiting_ && RoomForProducerLocked()) {
      producer_waiting_ = false;
      wake = true;
    }
  }
  if (wake) SetEvent(room_event_.get());
}

// Folders are created once per extraction: the entries of one folder follow
// each other, and asking again for every file would cost calls per file.
void ExtractWriter::CreateFolder(const std::wstring& folder) {
  if (folders_.insert(folder).second) util::CreateFoldersBelow(dest_, folder);
}

bool ExtractWriter::CreatePartFile(const std::wstring& path, DWORD attributes,
                                   std::wstring* part,
                                   base::ScopedKernelHandle* file) {
  // The part file gets the entry's attributes at once, so that the file
  // needs no more calls once it is in place; all but read-only, which would
  // keep it from replacing an earlier file (that one is set last).
  DWORD create_attributes =
      attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_NORMAL);
  if (create_attributes == 0) create_attributes = FILE_ATTRIBUTE_NORMAL;
  for (unsigned attempt = 0; attempt < kPartPathAttempts; ++attempt) {
    *part = PartPathFor(path, attempt);
    if (part->empty()) break;
    // DELETE access: the file is renamed through this handle.
    file->Reset(CreateFileW(part->c_str(), GENERIC_WRITE | DELETE,
                            FILE_SHARE_READ, nullptr, CREATE_NEW,
                            create_attributes, nullptr));
    if (file->valid()) return true;
    // Taken: try the next name. Anything else (a missing folder, a full or
    // read-only disk, a path the file system refuses) fails every name
    // alike.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS &&
        error != ERROR_ACCESS_DENIED)
      break;
  }
  part->clear();
  return false;
}

// Renamed through its handle where that works (extract_rename.h), else by
// path once it is closed. False (with the message printed and the part file
// gone) when the file cannot be closed or moved.
bool ExtractWriter::MoveIntoPlace() {
  const bool placed = RenameOpenFile(file_.get(), path_);
  if (!file_.Close()) {
    out_->Print("can not close output file");
    if (!placed) DeleteFileW(part_.c_str());
    return false;
  }
  if (placed ||
      MoveFileExW(part_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING))
    return true;
  // A read-only file of an earlier installation (the pack itself marks
  // files read-only) may be replaced; a locked one may not.
  const DWORD error = GetLastError();
  const DWORD attrs = GetFileAttributesW(path_.c_str());
  if (error == ERROR_ACCESS_DENIED && attrs != INVALID_FILE_ATTRIBUTES &&
      (attrs & FILE_ATTRIBUTE_READONLY) &&
      !(attrs & FILE_ATTRIBUTE_DIRECTORY) &&
      SetFileAttributesW(path_.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY)) {
    if (MoveFileExW(part_.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING))
      return true;
    SetFileAttributesW(path_.c_str(), attrs);
  }
  out_->Print("can not open output file");
  DeleteFileW(part_.c_str());
  return false;
}

void ExtractWriter::DropPart() {
  file_.Close();
  if (!part_.empty()) DeleteFileW(part_.c_str());
}

void ExtractWriter::Fail(int code) {
  failed_file_ = file_number_;
  failure_.store(code);
}

}  // namespace installer
