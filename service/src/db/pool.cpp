/*
 * Hands out database connections in one of two modes: from a list that grows on demand, or as one
 * shared connection serialized by a mutex. all_ owns every opened connection, and idle_ points at
 * the ones no lease holds. A pooled Lease puts its pointer back into idle_ when destroyed. A
 * shared lease instead carries the mutex lock and releases it.
 */
#include "db/pool.h"

namespace vantoro::db {

Pool::Pool(std::string path) : path_(std::move(path)) {}

Pool::Pool(Connection& shared) : shared_(&shared) {}

Pool::~Pool() = default;

Pool::Lease::Lease(Pool& pool, Connection* connection, std::unique_lock<std::mutex> shared_lock)
    : pool_(&pool), connection_(connection), shared_lock_(std::move(shared_lock)) {}

Pool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_),
      connection_(other.connection_),
      shared_lock_(std::move(other.shared_lock_)) {
  // Nulling the source keeps its destructor from giving the same connection back twice.
  other.connection_ = nullptr;
}

Pool::Lease::~Lease() {
  // A shared lease must never enter idle_; its unique_lock member unlocks by itself.
  if (connection_ == nullptr || shared_lock_.owns_lock()) return;  // the lock frees the shared one
  pool_->give_back(connection_);
}

Pool::Lease Pool::lease() {
  if (shared_ != nullptr) return Lease(*this, shared_, std::unique_lock<std::mutex>(shared_mutex_));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!idle_.empty()) {
      auto* connection = idle_.back();
      idle_.pop_back();
      return Lease(*this, connection, {});
    }
  }
  // Opening happens outside mutex_, so other threads can lease and return connections while this
  // one connects.
  auto opened = Connection::open(path_);
  if (!opened) throw DbException(opened.error().message);
  auto* connection = opened->get();
  std::lock_guard<std::mutex> lock(mutex_);
  all_.push_back(std::move(opened).value());
  return Lease(*this, connection, {});
}

void Pool::adopt(std::unique_ptr<Connection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(connection.get());
  all_.push_back(std::move(connection));
}

std::size_t Pool::size() const {
  if (shared_ != nullptr) return 1;
  std::lock_guard<std::mutex> lock(mutex_);
  return all_.size();
}

void Pool::give_back(Connection* connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.push_back(connection);
}

}  // namespace vantoro::db
