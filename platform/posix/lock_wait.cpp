#include "platform/lock_wait.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"

#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace dwx {

namespace {

// After the deadline the timer fires again every few milliseconds: one that came just before
// the blocking request began cannot leave it waiting.
constexpr long kRepeatNs = 5'000'000;

void OnTimer(int) {}

// The timer's signal, its handler installed once: without SA_RESTART, so that it cuts the
// blocking request short with EINTR.
int TimerSignal() {
  static const int signal_number = [] {
    const int number = SIGRTMIN;
    struct sigaction action {};
    action.sa_handler = OnTimer;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(number, &action, nullptr);
    return number;
  }();
  return signal_number;
}

// A timer that signals this thread at the deadline and every few milliseconds after, until it
// is deleted.
class WaitTimer {
 public:
  explicit WaitTimer(int timeout_ms) {
    sigevent event{};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = TimerSignal();
    event.sigev_notify_thread_id = gettid();
    if (timer_create(CLOCK_MONOTONIC, &event, &id_) != 0) return;
    armed_ = true;
    itimerspec when{};
    when.it_value.tv_sec = timeout_ms / 1000;
    when.it_value.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1'000'000L;
    when.it_interval.tv_nsec = kRepeatNs;
    if (timer_settime(id_, 0, &when, nullptr) != 0) {
      timer_delete(id_);
      armed_ = false;
    }
  }
  ~WaitTimer() {
    if (armed_) timer_delete(id_);  // a signal still pending from it goes with it
  }
  WaitTimer(const WaitTimer&) = delete;
  WaitTimer& operator=(const WaitTimer&) = delete;
  bool armed() const { return armed_; }

 private:
  timer_t id_{};
  bool armed_ = false;
};

bool Busy(int err) { return err == EAGAIN || err == EACCES || err == EWOULDBLOCK || err == EINTR; }

}  // namespace

int TakeLock(int timeout_ms, int (*request)(const void* context, bool wait), const void* context) {
  int err = 0;
  do {
    if (request(context, false) == 0) return 0;
    err = errno;
  } while (err == EINTR);
  if (!Busy(err) || timeout_ms <= 0) return err;
  SystemClock clock;
  const int64_t deadline = clock.MonotonicMs() + timeout_ms;
  // The timer's signal is let in for the wait, even when the program was started with it held.
  sigset_t timer_signal, before;
  sigemptyset(&timer_signal);
  sigaddset(&timer_signal, TimerSignal());
  pthread_sigmask(SIG_UNBLOCK, &timer_signal, &before);
  err = EAGAIN;
  {
    const WaitTimer timer(timeout_ms);
    if (!timer.armed()) err = errno != 0 ? errno : EAGAIN;
    while (timer.armed()) {
      if (request(context, true) == 0) {
        err = 0;
        break;
      }
      err = errno;
      if (err != EINTR) break;
      if (clock.MonotonicMs() >= deadline) {
        err = EAGAIN;
        break;
      }
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return err;
}

}  // namespace dwx
