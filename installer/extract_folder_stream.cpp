/*
 * Opens one 7z block and hands out its unpacked bytes front to back. Open parses the block's coder
 * record and picks a path by its layout. Either it builds a pull chain of PackReaders and coder
 * sources in source_, or it has the decoder library unpack the whole block into block_. Read
 * serves from source_ when one is set and otherwise copies from block_. Skip and Finish are built
 * on Read, and Finish checks the length and the running CRC at the end. Open closes any earlier
 * block itself.
 */
#include "installer/extract_folder_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "7zCrc.h"

namespace installer {

namespace {

// Each packed-stream reader gets this 128 KiB buffer; a BCJ2 block opens four readers, so 512 KiB
// of buffers in all.
constexpr size_t kPackBufferSize = 1 << 17;

enum class Chain { kSingle, kX86, kBcj2, kOther };

// The coders that CreateMainCoderSource accepts: one stream, and the Copy, LZMA or LZMA2 method.
bool IsStreamedMainCoder(const CSzCoderInfo& c) {
  return c.NumStreams == 1 &&
         (c.MethodID == k7zMethodCopy || c.MethodID == k7zMethodLzma ||
          c.MethodID == k7zMethodLzma2);
}

// Which of the streamed chains `f` is; the bond and packed-stream layouts
// are those 7-Zip writes (and the only ones the decoder library accepts).
Chain ClassifyChain(const CSzFolder& f) {
  // Every accepted layout has such a coder first, so anything else goes to whole-block unpacking.
  if (f.NumCoders == 0 || !IsStreamedMainCoder(f.Coders[0]))
    return Chain::kOther;
  if (f.NumCoders == 1 && f.NumPackStreams == 1 && f.PackStreams[0] == 0 &&
      f.NumBonds == 0)
    return Chain::kSingle;
  // BCJ takes no properties; its input is bound to coder 0's output, and coder 0 reads the only
  // packed stream.
  if (f.NumCoders == 2 && f.Coders[1].MethodID == k7zMethodBcj &&
      f.Coders[1].NumStreams == 1 && f.Coders[1].PropsSize == 0 &&
      f.NumPackStreams == 1 && f.PackStreams[0] == 0 && f.NumBonds == 1 &&
      f.Bonds[0].InIndex == 1 && f.Bonds[0].OutIndex == 0)
    return Chain::kX86;
  // Stream indexes count coder inputs in order: 0 to 2 for the three main coders, 3 to 6 for
  // BCJ2's four. The bonds send coder 2's output to input 3, coder 1's to 4 and coder 0's to 5,
  // and packed stream 1 goes to input 6.
  if (f.NumCoders == 4 && IsStreamedMainCoder(f.Coders[1]) &&
      IsStreamedMainCoder(f.Coders[2]) &&
      f.Coders[3].MethodID == k7zMethodBcj2 && f.Coders[3].NumStreams == 4 &&
      f.NumPackStreams == 4 && f.PackStreams[0] == 2 && f.PackStreams[1] == 6 &&
      f.PackStreams[2] == 1 && f.PackStreams[3] == 0 && f.NumBonds == 3 &&
      f.Bonds[0].InIndex == 5 && f.Bonds[0].OutIndex == 0 &&
      f.Bonds[1].InIndex == 4 && f.Bonds[1].OutIndex == 1 &&
      f.Bonds[2].InIndex == 3 && f.Bonds[2].OutIndex == 2)
    return Chain::kBcj2;
  return Chain::kOther;
}

}  // namespace

FolderStream::FolderStream(ExtractAllocator* alloc, HANDLE file,
                           ILookInStreamPtr look)
    : alloc_(alloc), file_(file), look_(look), block_(alloc) {}

FolderStream::~FolderStream() { Close(); }

// Dropping source_ frees the whole coder chain with its pack readers; alloc_, file_ and look_ stay
// for the next Open.
void FolderStream::Close() {
  source_.reset();
  block_.Reset();
  open_ = false;
  position_ = 0;
  size_ = 0;
}

SRes FolderStream::Open(const CSzArEx* db, UInt32 folder, bool whole_block) {
  // Releases the old block first, so a failure below leaves nothing open rather than the previous
  // block.
  Close();
  const CSzAr& ar = db->db;
  const Byte* props = ar.CodersData + ar.FoCodersOffsets[folder];
  CSzData sd;
  sd.Data = props;
  // The block's coder record is the bytes from its offset to the next block's offset.
  sd.Size = ar.FoCodersOffsets[folder + 1] - ar.FoCodersOffsets[folder];
  CSzFolder coders;
  SRes res = SzGetNextFolderItem(&coders, &sd);
  if (res != SZ_OK) return res;
  // Leftover record bytes, or a main unpack stream other than the one the database lists, mean the
  // record disagrees with the database, so the block is refused.
  if (sd.Size != 0 || coders.UnpackStream != ar.FoToMainUnpackSizeIndex[folder])
    return SZ_ERROR_FAIL;

  folder_ = folder;
  size_ = SzAr_GetFolderUnpackSize(&ar, folder);
  has_crc_ = SzBitWithVals_Check(&ar.FolderCRCs, folder);
  expected_crc_ = has_crc_ ? ar.FolderCRCs.Vals[folder] : 0;
  crc_ = CRC_INIT_VAL;
  // Streamed decoding only for the three known layouts; whole_block sends every chain through the
  // library instead.
  if (!whole_block && ClassifyChain(coders) != Chain::kOther)
    res = OpenStreamed(db, folder, coders, props);
  else
    res = OpenWhole(db, folder);
  if (res != SZ_OK) {
    Close();
    return res;
  }
  open_ = true;
  return SZ_OK;
}

SRes FolderStream::MakePackReader(const CSzArEx* db, UInt32 folder,
                                  unsigned index,
                                  std::unique_ptr<PackReader>* out) {
  const UInt64* pack =
      db->db.PackPositions + db->db.FoStartPackStreamIndex[folder];
  // A packed stream spans from its position to the next one's, both relative to dataPos. For
  // example, positions 0, 100 and 350 give stream 1 bytes 100 to 349 after dataPos. A failed
  // nothrow allocation becomes SZ_ERROR_MEM.
  out->reset(new (std::nothrow) PackReader(
      alloc_, file_, db->dataPos + pack[index], pack[index + 1] - pack[index]));
  if (!*out) return SZ_ERROR_MEM;
  return (*out)->Init(kPackBufferSize);
}

SRes FolderStream::MakeMainCoder(const CSzArEx* db, UInt32 folder,
                                 const CSzFolder& coders, const Byte* props,
                                 unsigned coder, unsigned pack_index,
                                 std::unique_ptr<ByteSource>* out) {
  std::unique_ptr<PackReader> input;
  SRes res = MakePackReader(db, folder, pack_index, &input);
  if (res != SZ_OK) return res;
  const CSzCoderInfo& c = coders.Coders[coder];
  // Uses the coder's own unpack size from the per-coder table, not the block's size, since in BCJ2
  // each main coder yields only one of the filter's inputs.
  const UInt64 unpack =
      db->db.CoderUnpackSizes[db->db.FoToCoderUnpackSizes[folder] + coder];
  return CreateMainCoderSource(alloc_, c.MethodID, props + c.PropsOffset,
                               c.PropsSize, unpack, std::move(input), out);
}

SRes FolderStream::OpenStreamed(const CSzArEx* db, UInt32 folder,
                                const CSzFolder& coders, const Byte* props) {
  const UInt64* unpack =
      db->db.CoderUnpackSizes + db->db.FoToCoderUnpackSizes[folder];
  SRes res = SZ_OK;
  switch (ClassifyChain(coders)) {
    case Chain::kSingle:
      return MakeMainCoder(db, folder, coders, props, 0, 0, &source_);
    case Chain::kX86: {
      // The filter's output is as long as its input.
      if (unpack[0] != size_) return SZ_ERROR_DATA;
      std::unique_ptr<ByteSource> lzma;
      res = MakeMainCoder(db, folder, coders, props, 0, 0, &lzma);
      if (res != SZ_OK) return res;
      return CreateX86FilterSource(alloc_, std::move(lzma), &source_);
    }
    case Chain::kBcj2: {
      // Coder 0 unpacks the jump stream from packed stream 3, coder 1 the
      // call stream from packed stream 2, coder 2 the main stream from
      // packed stream 0; packed stream 1 is the filter's range coder.
      std::unique_ptr<ByteSource> jump, call, main;
      std::unique_ptr<PackReader> rc;
      res = MakeMainCoder(db, folder, coders, props, 0, 3, &jump);
      if (res == SZ_OK)
        res = MakeMainCoder(db, folder, coders, props, 1, 2, &call);
      if (res == SZ_OK)
        res = MakeMainCoder(db, folder, coders, props, 2, 0, &main);
      if (res == SZ_OK) res = MakePackReader(db, folder, 1, &rc);
      if (res != SZ_OK) return res;
      // The three decoded streams must add up to the block size. For example, 700 + 20 + 10 fits
      // only a 730-byte block.
      if (unpack[0] + unpack[1] + unpack[2] != size_) return SZ_ERROR_DATA;
      return CreateBcj2Source(alloc_, std::move(main), std::move(call),
                              std::move(jump), std::move(rc), size_, &source_);
    }
    case Chain::kOther:
      break;
  }
  return SZ_ERROR_UNSUPPORTED;
}

SRes FolderStream::OpenWhole(const CSzArEx* db, UInt32 folder) {
  // A block larger than the address space cannot be held whole.
  if (size_ > SIZE_MAX) return SZ_ERROR_MEM;
  if (!block_.Allocate(static_cast<size_t>(size_))) return SZ_ERROR_MEM;
  // The decoder library checks the block's CRC itself here.
  has_crc_ = false;
  // Everything is unpacked here, before the first Read; Read then only copies from block_.
  return SzAr_DecodeFolder(&db->db, folder, look_, db->dataPos, block_.data(),
                           block_.size(), alloc_->sz());
}

SRes FolderStream::Read(Byte* buf, size_t* size) {
  size_t want = *size;
  *size = 0;
  // Reading with no open block is an error, not an end of data.
  if (!open_) return SZ_ERROR_FAIL;
  if (!source_) {
    // For example, with 10 bytes left a 4096-byte request gets 10, and the next call gets 0, the
    // end.
    size_t n = static_cast<size_t>(std::min<UInt64>(want, size_ - position_));
    std::memcpy(buf, block_.data() + position_, n);
    position_ += n;
    *size = n;
    return SZ_OK;
  }
  size_t n = want;
  SRes res = source_->Read(buf, &n);
  if (res != SZ_OK) return res;
  // The chain may not give more than the block's size.
  if (n > size_ - position_) return SZ_ERROR_DATA;
  // The CRC covers exactly the bytes handed out, so Finish can compare it once the end is reached.
  crc_ = CrcUpdate(crc_, buf, n);
  position_ += n;
  *size = n;
  return SZ_OK;
}

SRes FolderStream::Skip(UInt64 count) {
  Byte scratch[4096];
  while (count > 0) {
    size_t n = static_cast<size_t>(std::min<UInt64>(sizeof(scratch), count));
    SRes res = Read(scratch, &n);
    if (res != SZ_OK) return res;
    // A zero-byte read before `count` is used up means the block ended early.
    if (n == 0) return SZ_ERROR_DATA;
    count -= n;
  }
  return SZ_OK;
}

SRes FolderStream::Finish() {
  Byte scratch[4096];
  for (;;) {
    size_t n = sizeof(scratch);
    SRes res = Read(scratch, &n);
    if (res != SZ_OK) return res;
    if (n == 0) break;
  }
  // Catches a chain that ended as its coders require but short of the block's size.
  if (position_ != size_) return SZ_ERROR_DATA;
  // OpenWhole cleared has_crc_, so only streamed blocks are checked here.
  if (has_crc_ && CRC_GET_DIGEST(crc_) != expected_crc_) return SZ_ERROR_CRC;
  return SZ_OK;
}

}  // namespace installer
