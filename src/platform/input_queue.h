#pragma once
// Stand-in for peeking at and flushing the thread's message queue during long
// operations. Long jobs run on the UI thread and never pump events (a timer
// could then save or paint objects that are grown for the job); instead the
// mouse and key input that arrived while they ran is thrown away when the event
// loop gets it.

#include <QObject>
#include <cstdint>
#include <functional>

class TInputQueue : public QObject {
 public:
  // Installs itself as an application-wide event filter.
  explicit TInputQueue(QObject* parent = nullptr);
  ~TInputQueue() override;

  // The one instance of the running program, or none (no application object).
  static TInputQueue* Instance();

  // Marks all mouse and key input made up to now as stale. Button and key
  // releases are let through so that no widget keeps a button pressed.
  void DropPendingInput();
  // Whether stale input is still waiting to be thrown away.
  bool HasPendingInput() const;

  // Milliseconds on the clock of the input events' timestamps, for tests.
  void SetClockForTesting(std::function<uint64_t()> clock);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  uint64_t Now() const;
  bool IsStale(uint64_t timestamp) const;
  void LearnOffset(uint64_t timestamp);
  void OnAboutToBlock();
  std::function<uint64_t()> clock_;
  // Offset between our clock and the input events' timestamps, learnt from
  // each input event that passes.
  bool haveOffset_ = false;
  int64_t offset_ = 0;
  bool dropping_ = false;
  uint64_t dropBefore_ = 0;  // in event timestamps
  bool dropUntilIdle_ = false;
  // The loop counts as idle after one whole turn without input once armed:
  // the first turn may still be catching up with queued window-system input.
  bool turnStarted_ = false;
  bool inputThisTurn_ = false;
};

// Without drop: whether input is waiting. With drop: throws away waiting mouse
// and key input and returns false.
bool CheckUserInput(bool drop);
