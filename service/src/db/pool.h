#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.h"

namespace vantoro::db {

// Connections to one database for several threads. A caller leases a connection for as long
// as it needs it (one request) and has it to itself; a returned connection keeps its cache of
// prepared statements for the next lease. Leases are not reentrant: a thread holding one must
// not ask for another (with a shared connection that would wait for itself).
class Pool {
 public:
  // Connections to the database file at `path`, opened when every open one is leased.
  explicit Pool(std::string path);
  // One connection that every lease uses in turn (an in-memory database, a test's database):
  // a lease waits while another thread holds it.
  explicit Pool(Connection& shared);
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  ~Pool();

  class Lease {
   public:
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_; }

   private:
    friend class Pool;
    Lease(Pool& pool, Connection* connection, std::unique_lock<std::mutex> shared_lock);

    Pool* pool_;
    Connection* connection_;
    std::unique_lock<std::mutex> shared_lock_;  // held while the shared connection is leased
  };

  // A connection for the calling thread alone until the lease leaves scope. Throws
  // DbException when a new connection cannot be opened.
  Lease lease();

  // Hands an open connection to the pool (the one start-up migrated and seeded with).
  void adopt(std::unique_ptr<Connection> connection);
  // Connections opened so far, leased or idle.
  std::size_t size() const;

 private:
  void give_back(Connection* connection);

  std::string path_;
  Connection* shared_ = nullptr;
  std::mutex shared_mutex_;  // held by the lease of the shared connection

  mutable std::mutex mutex_;  // guards the lists below
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
};

}  // namespace vantoro::db
