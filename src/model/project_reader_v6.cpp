// The version-6 object list. A big list is read in runs on several threads:
// building a million objects is mostly allocating and faulting in fresh
// memory, which one thread cannot do fast enough. The call still returns
// only when the list is complete, and a list that fails in any run is read
// again on one thread, so what is refused and how is the same either way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "model/layers.h"
#include "model/project_reader_detail.h"
#include "model/work_parts.h"

namespace projectfile {
namespace {

inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  (void)p;
#endif
}

// Below this many objects per run a thread costs more than it saves.
constexpr int32_t MinObjektsPerRun = 32768;
constexpr unsigned MaxRuns = 8;
// Heap a run needs per byte of the file, about: the records are several times
// the size of their file heads.
constexpr size_t MemoryPerFileByte = 4;

unsigned RunCount(int32_t n) { return WorkPartCount(size_t(std::max(0, n)), MinObjektsPerRun, MaxRuns); }

// Walks the objects by their counts alone, to find where the runs begin.
// Refuses nothing: false where the walk leaves the data or meets a count the
// reader would refuse, and the reader on one thread then says what is wrong.
class TRunFinder {
 public:
  TRunFinder(std::span<const std::byte> data, size_t pos) : data_(data), pos_(pos) {}
  size_t Offset() const { return pos_; }

  bool SkipObjekt() {
    if (!Need(ObjektHeadSize)) return false;
    const std::byte* h = data_.data() + pos_;
    const uint8_t kind = LeU8(h), layer = LeU8(h + 22), form = LeU8(h + 23);
    const bool maskOnly = LeU8(h + 74) != 0;
    pos_ += ObjektHeadSize;
    if (!SkipString() || !SkipString() || !SkipCounted(4, 0)) return false;
    switch (kind) {
      case PAD:
      case SMDPAD:
      case TRACK:
        if (!SkipCounted(8, 0)) return false;
        break;
      case ZONE:
        if (!SkipCounted(8, maskOnly && (layer == LayerC1 || layer == LayerC2) ? 1 : 0))
          return false;
        break;
      case TEXT: {
        int32_t strokes = 0;
        if (!Count(strokes)) return false;
        for (int32_t i = 0; i < strokes; ++i) {
          if (!Need(ObjektHeadSize)) return false;
          pos_ += ObjektHeadSize;
          if (!SkipCounted(8, 0)) return false;
        }
        if ((form & 1) != 0) {  // a component name: its placement extras
          if (!Need(17)) return false;
          pos_ += 17;
          if (!SkipString() || !SkipString() || !Need(1)) return false;
          pos_ += 1;
        }
        break;
      }
      default: break;
    }
    return true;
  }

 private:
  bool Need(size_t n) const { return n <= data_.size() - pos_; }
  bool Count(int32_t& n) {
    if (!Need(4)) return false;
    n = LeI32(data_.data() + pos_);
    pos_ += 4;
    return true;
  }
  // A count, less the items it counts but does not store, then the items.
  bool SkipCounted(size_t bytesEach, int32_t uncounted) {
    int32_t n = 0;
    if (!Count(n)) return false;
    n -= uncounted;
    if (n < 0 || !Need(size_t(n) * bytesEach)) return false;
    pos_ += size_t(n) * bytesEach;
    return true;
  }
  bool SkipString() {
    int32_t n = 0;
    if (!Count(n)) return false;
    if (n <= 0) return true;
    if (n > MaxStreamStringLength || !Need(size_t(n))) return false;
    pos_ += size_t(n);
    return true;
  }

  std::span<const std::byte> data_;
  size_t pos_;
};

// A thread's fresh heap grows a page at a time, each step a system call that
// stalls every other thread's page faults. Taking the run's memory in large
// blocks and giving it back at once leaves the heap grown; the pin keeps the
// allocator from handing the space back to the system before the run uses it.
class THeapReserve {
 public:
  explicit THeapReserve(size_t bytes) {
    constexpr size_t Block = 120 * 1024;  // below the allocator's smallest mmap threshold
    std::vector<void*> blocks;
    blocks.reserve(bytes / Block + 1);
    for (size_t got = 0; got < bytes; got += Block) {
      void* b = std::malloc(Block);
      if (!b) break;
      blocks.push_back(b);
    }
    if (!blocks.empty()) pin_ = std::malloc(16);
    for (void* b : blocks) std::free(b);
  }
  THeapReserve(const THeapReserve&) = delete;
  THeapReserve& operator=(const THeapReserve&) = delete;
  ~THeapReserve() { std::free(pin_); }

 private:
  void* pin_ = nullptr;
};

// run's facts and indices appended to all's, in file order.
void JoinRun(TObjektRun& all, TObjektRun& run) {
  TListFacts& a = all.Facts;
  const TListFacts& f = run.Facts;
  a.Labels.insert(a.Labels.end(), f.Labels.begin(), f.Labels.end());
  for (size_t nr = 0; nr < f.HasMember.size(); ++nr)
    if (f.HasMember[nr]) a.HasMember[nr] = true;
  a.HasTrueType |= f.HasTrueType;
  a.NeedsCleanup |= f.NeedsCleanup;
  all.Pads.insert(all.Pads.end(), run.Pads.begin(), run.Pads.end());
  all.Routed.insert(all.Routed.end(), run.Routed.begin(), run.Routed.end());
}

// The n objects from the cursor on, in runs on several threads, each started
// as soon as the walk has found where it begins. False, with list and cursor
// as they were, where the list is small or anything failed.
bool ReadObjektsInRuns(TReadState& st, TObjektList& list, int32_t n, TObjektRun& all) {
  const unsigned runs = RunCount(n);
  if (runs < 2) return false;
  std::vector<int32_t> first(runs + 1);
  std::vector<size_t> start(runs + 1), end(runs, 0);
  for (unsigned k = 0; k <= runs; ++k) first[k] = int32_t(int64_t(n) * k / runs);
  list.resize(size_t(n));
  std::vector<TObjektRun> parts(runs);
  std::vector<char> failed(runs, 0);
  auto read = [&](unsigned k, size_t reserveBytes) {
    try {
      TReadState rs = st;
      rs.Seek(start[k]);
      THeapReserve reserve(reserveBytes);
      StartObjektRun(parts[k]);
      for (int32_t i = first[k]; i < first[k + 1]; ++i) list[size_t(i)] = ReadObjektV6(rs, i, parts[k]);
      end[k] = rs.Offset();
    } catch (...) {
      failed[k] = 1;  // read again on one thread, which names the fault
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(runs - 1);
  std::vector<unsigned> unstarted;
  unstarted.reserve(runs);  // nothing may throw while threads run
  TRunFinder finder(st.Data(), st.Offset());
  start[0] = finder.Offset();
  bool walked = true;
  for (unsigned k = 1; k <= runs && walked; ++k) {
    for (int32_t i = first[k - 1]; i < first[k] && walked; ++i) walked = finder.SkipObjekt();
    if (!walked) break;
    start[k] = finder.Offset();
    if (k == runs) break;
    // This thread's heap is warm: only the others take their memory ahead,
    // as much as the runs so far needed on average.
    const size_t reserveBytes = (start[k] - start[0]) / k * MemoryPerFileByte;
    try {
      threads.emplace_back(read, k, reserveBytes);
    } catch (...) {  // no more threads: this one is read after the walk
      unstarted.push_back(k);
    }
  }
  if (walked) {
    for (unsigned k : unstarted) read(k, 0);
    read(0, 0);
  }
  for (std::thread& t : threads) t.join();
  bool whole = walked;
  for (unsigned k = 0; k < runs && whole; ++k) whole = !failed[k] && end[k] == start[k + 1];
  if (!whole) {
    list.clear();
    return false;
  }
  StartObjektRun(all);
  for (TObjektRun& part : parts) JoinRun(all, part);
  st.Seek(start[runs]);
  return true;
}

}  // namespace

void ReadObjektListV6(TReadState& st, TObjektList& list, TListFacts& facts) {
  const int32_t n = st.Count("object count", ObjektHeadSize + 12);
  TObjektRun run;
  if (!ReadObjektsInRuns(st, list, n, run)) {
    list.reserve(size_t(n));
    StartObjektRun(run);
    for (int32_t i = 0; i < n; ++i) list.push_back(ReadObjektV6(st, i, run));
  }
  facts = std::move(run.Facts);
  const std::vector<uint32_t>& pads = run.Pads;
  const std::vector<uint32_t>& routed = run.Routed;
  // The pads were read long ago and have left the cache: fetch ahead.
  constexpr size_t Ahead = 8;
  for (size_t k = 0; k < pads.size(); ++k) {
    if (k + Ahead < pads.size()) Prefetch(list[pads[k + Ahead]].get());
    st.Object = int(pads[k]);
    ReadLinkList(st, list, *list[pads[k]]);
  }
  for (size_t k = 0; k < routed.size(); ++k) {
    if (k + Ahead < routed.size()) Prefetch(list[routed[k + Ahead]].get());
    const uint32_t i = routed[k];
    st.Object = int(i);
    const std::byte* b = st.Take(8);
    const int32_t s = LeI32(b), e = LeI32(b + 4);
    list[i]->RouteStart = s >= 0 && size_t(s) < list.size() ? list[size_t(s)].get() : nullptr;
    list[i]->RouteEnd = e >= 0 && size_t(e) < list.size() ? list[size_t(e)].get() : nullptr;
  }
  st.Object = -1;
}

}  // namespace projectfile
