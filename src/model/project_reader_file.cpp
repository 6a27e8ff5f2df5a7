// Reading a project file into memory. A big file's bytes are read in slices on
// several threads: the time goes into faulting in fresh memory rather than
// into copying, and that spreads over the cores. No huge pages: making room
// for them stalls a read now and then for up to seconds.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "model/project_reader_detail.h"
#include "model/work_parts.h"

namespace projectfile {
namespace {

constexpr size_t SliceAlign = size_t(2) << 20;
constexpr size_t MinSliceBytes = size_t(32) << 20;
constexpr unsigned MaxSlices = 8;

// [from, to) of the file at data + from; false on an error or a short read.
bool ReadSlice(int fd, char* data, size_t from, size_t to) {
  while (from < to) {
    const ssize_t n = pread(fd, data + from, to - from, off_t(from));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    from += size_t(n);
  }
  return true;
}

// The first size bytes of the file, sliced over threads; false where the file
// is small, or a slice could not be read whole (the caller then reads it all
// again in order, which also reports the error).
bool ReadInSlices(QFile& file, char* data, size_t size) {
  const unsigned slices = WorkPartCount(size, MinSliceBytes, MaxSlices);
  const int fd = file.handle();
  if (slices < 2 || fd < 0) return false;
  std::vector<char> done(slices, 0);
  // Slices end on aligned boundaries, so no page is faulted in by two threads.
  auto bound = [&](size_t k) { return k == slices ? size : size / slices * k / SliceAlign * SliceAlign; };
  RunWorkParts(slices, [&](unsigned k) { done[k] = ReadSlice(fd, data, bound(k), bound(k + 1)); });
  return std::find(done.begin(), done.end(), 0) == done.end();
}

}  // namespace

TFileBuffer::~TFileBuffer() {
  if (map_) munmap(map_, mapSize_);
}

bool TFileBuffer::ReadAll(QFile& file) {
  const qint64 size = file.size();
  constexpr size_t unit = 4096;
  if (size > 0) {
    mapSize_ = (size_t(size) + unit - 1) / unit * unit;
    map_ = mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map_ == MAP_FAILED) map_ = nullptr;
  }
  if (!map_) {  // empty, not a plain file, or no memory
    rest_ = file.readAll();
    return true;
  }
  char* data = static_cast<char*>(map_);
  if (ReadInSlices(file, data, size_t(size)) && file.seek(size)) used_ = size_t(size);
  else if (!file.seek(0)) return false;
  while (used_ < mapSize_) {
    const qint64 n = file.read(data + used_, qint64(mapSize_ - used_));
    if (n < 0) return false;
    if (n == 0) return true;
    used_ += size_t(n);
  }
  rest_ = file.readAll();  // the file grew
  if (!rest_.isEmpty()) {
    rest_.prepend(data, qsizetype(used_));
    munmap(map_, mapSize_);
    map_ = nullptr;
    used_ = 0;
  }
  return true;
}

std::span<const std::byte> TFileBuffer::Bytes() const {
  if (map_) return std::as_bytes(std::span(static_cast<const char*>(map_), used_));
  return std::as_bytes(std::span(rest_.constData(), size_t(rest_.size())));
}

}  // namespace projectfile
