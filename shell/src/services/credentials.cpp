/*
 * Stores, looks up and clears one session token in the Secret Service through libsecret, with each
 * call bounded by a time limit. Each operation creates a Pending outcome, arms a Watchdog deadline
 * for it and queues the blocking libsecret call on a DetachedWorker thread. Whichever of the call
 * and the deadline finishes first delivers the callback, and a deadline that wins also cancels the
 * call. Tasks hold shared references to the Pending and the schema, so these stay valid if the
 * store is destroyed while a call is still running.
 */
#include "services/credentials.hpp"

#include <libsecret/secret.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace vantoro::services {

namespace {

// The single attribute and its value that identify the token's item, used alike by lookup, store
// and clear.
constexpr const char* kAttribute = "key";
constexpr const char* kItemKey = "auth.bearerToken";

// Runs queued work on one thread that is never joined: a credential call that hangs (a prompt
// nobody answers, a bus that never replies) must not hold up the process when it exits.
class DetachedWorker {
 public:
  DetachedWorker() : state_(std::make_shared<State>()) {
    // The thread owns a shared_ptr to the state, so the mutex, queue and flag outlive this object
    // while the detached thread still waits on them.
    std::thread([state = state_] { run(*state); }).detach();
  }
  ~DetachedWorker() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->ready.notify_all();
  }
  void submit(std::function<void()> task) {
    {
      std::lock_guard lock(state_->mutex);
      state_->queue.push_back(std::move(task));
    }
    state_->ready.notify_one();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> queue;
    bool stopping = false;
  };
  static void run(State& state) {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(state.mutex);
        state.ready.wait(lock, [&] { return state.stopping || !state.queue.empty(); });
        if (state.stopping) return;
        task = std::move(state.queue.front());
        state.queue.pop_front();
      }
      // The task runs outside the lock, so submit can queue more work while a libsecret call
      // blocks.
      task();
    }
  }
  std::shared_ptr<State> state_;
};

// Fires deadlines on a thread of its own (detached for the same reason).
class Watchdog {
 public:
  Watchdog() : state_(std::make_shared<State>()) {
    std::thread([state = state_] { run(*state); }).detach();
  }
  ~Watchdog() {
    {
      std::lock_guard lock(state_->mutex);
      state_->stopping = true;
    }
    state_->changed.notify_all();
  }
  void after(std::chrono::milliseconds delay, std::function<void()> task) {
    {
      std::lock_guard lock(state_->mutex);
      state_->deadlines.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
    }
    // Wakes the thread so that a new deadline earlier than the one it is sleeping toward is taken
    // into account.
    state_->changed.notify_all();
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> deadlines;
    bool stopping = false;
  };
  static void run(State& state) {
    std::unique_lock lock(state.mutex);
    while (!state.stopping) {
      if (state.deadlines.empty()) {
        state.changed.wait(lock);
        continue;
      }
      auto first = state.deadlines.begin();
      // Sleeps until the earliest deadline; a notification (a new deadline or stop) returns
      // no_timeout, and the loop re-reads the earliest entry instead of firing.
      if (state.changed.wait_until(lock, first->first) == std::cv_status::timeout) {
        auto now = std::chrono::steady_clock::now();
        // Fires every deadline already due, for example two tasks both set 5 s after the same
        // moment, and releases the lock around each task so that after() is not blocked by it.
        while (!state.deadlines.empty() && state.deadlines.begin()->first <= now) {
          auto task = std::move(state.deadlines.begin()->second);
          state.deadlines.erase(state.deadlines.begin());
          lock.unlock();
          task();
          lock.lock();
        }
      }
    }
  }
  std::shared_ptr<State> state_;
};

// One call: its outcome is delivered once, whichever of the answer and the deadline comes first.
template <typename T>
struct Pending {
  std::function<void(T)> done;
  std::atomic<bool> finished{false};
  GCancellable* cancellable = g_cancellable_new();

  explicit Pending(std::function<void(T)> callback) : done(std::move(callback)) {}
  ~Pending() { g_object_unref(cancellable); }
  bool finish(T outcome) {
    // exchange returns the old flag, so only the first caller, worker or watchdog, runs done; a
    // later caller gets false.
    if (finished.exchange(true)) return false;
    done(std::move(outcome));
    return true;
  }
};

// Takes ownership of the error and frees it, so callers must not use it afterwards.
std::string describe(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return "the system's credential storage failed: " + text;
}

class SecretServiceStore : public SecretStore {
 public:
  SecretServiceStore(std::string schema_name, std::chrono::milliseconds timeout)
      : name_(std::move(schema_name)), timeout_(timeout) {
    schema_ = secret_schema_new(name_.c_str(), SECRET_SCHEMA_NONE, kAttribute,
                                SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr);
  }
  ~SecretServiceStore() override {
    // Pending work holds its own reference to the schema.
    secret_schema_unref(schema_);
  }

  void lookup(std::function<void(Result<std::optional<std::string>>)> done) override {
    auto pending = start<Result<std::optional<std::string>>>(std::move(done));
    // The task captures its own schema reference from ref(), because the worker may run it after
    // the store's destructor has dropped schema_.
    worker_.submit([pending, schema = ref()] {
      GError* error = nullptr;
      // A lookup that finds no item reports no error and returns null, which is delivered as an
      // empty optional rather than a failure.
      gchar* value = secret_password_lookup_sync(schema.get(), pending->cancellable, &error,
                                                 kAttribute, kItemKey, nullptr);
      if (error) {
        pending->finish(Error{describe(error)});
      } else if (value) {
        std::string secret(value);
        secret_password_free(value);
        pending->finish(std::optional<std::string>(std::move(secret)));
      } else {
        pending->finish(std::optional<std::string>());
      }
    });
  }

  void store(std::string secret, std::function<void(Status)> done) override {
    auto pending = start<Status>(std::move(done));
    worker_.submit([pending, schema = ref(), secret = std::move(secret)] {
      GError* error = nullptr;
      secret_password_store_sync(schema.get(), SECRET_COLLECTION_DEFAULT, "Vantoro session token",
                                 secret.c_str(), pending->cancellable, &error, kAttribute, kItemKey,
                                 nullptr);
      pending->finish(error ? Status(Error{describe(error)}) : Status::success());
    });
  }

  void clear(std::function<void(Status)> done) override {
    auto pending = start<Status>(std::move(done));
    worker_.submit([pending, schema = ref()] {
      GError* error = nullptr;
      secret_password_clear_sync(schema.get(), pending->cancellable, &error, kAttribute, kItemKey,
                                 nullptr);
      pending->finish(error ? Status(Error{describe(error)}) : Status::success());
    });
  }

 private:
  std::shared_ptr<SecretSchema> ref() const {
    return {secret_schema_ref(schema_), [](SecretSchema* s) { secret_schema_unref(s); }};
  }

  template <typename T>
  std::shared_ptr<Pending<T>> start(std::function<void(T)> done) {
    auto pending = std::make_shared<Pending<T>>(std::move(done));
    // The deadline task cancels only when it delivered the timeout error itself; when the answer
    // came first, finish returns false and the finished call is left alone.
    watchdog_.after(timeout_, [pending] {
      if (pending->finish(Error{"the system's credential storage did not answer in time"})) {
        g_cancellable_cancel(pending->cancellable);
      }
    });
    return pending;
  }

  std::string name_;
  std::chrono::milliseconds timeout_;
  SecretSchema* schema_ = nullptr;
  DetachedWorker worker_;
  Watchdog watchdog_;
};

}  // namespace

std::unique_ptr<SecretStore> make_secret_service_store(std::string schema,
                                                       std::chrono::milliseconds timeout) {
  return std::make_unique<SecretServiceStore>(std::move(schema), timeout);
}

}  // namespace vantoro::services
