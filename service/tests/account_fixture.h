#pragma once

// A live service with sign-in and every procedure namespace, for the account-setup procedures
// (compliance, messaging, settings, profile) called over real HTTP by signed-up readers.
#include <optional>
#include <string>

#include "auth_fixture.h"

namespace vantoro::procedures::testing {

using auth::Json;

struct Reader {
  std::string token;
  std::string id;
};

struct RpcReply {
  int status = 0;
  Json json;  // the envelope's value: the result, or the error record
};

class AccountLive : public auth::testing::AuthLive {
 protected:
  void SetUp() override;

  // Signs up a new reader with this name (and a fresh e-mail address unless one is given).
  Reader reader(const std::string& name, std::string email = {});
  // Calls "<namespace>.<name>" with the input (none when absent) as the reader with the token
  // (nobody when it is empty).
  RpcReply call(const std::string& procedure, const std::optional<Json>& input,
                const std::string& token = {});

  int readers_ = 0;
};

}  // namespace vantoro::procedures::testing
