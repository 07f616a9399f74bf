#include "account_fixture.h"

#include "procedures/procedures.h"

namespace vantoro::procedures::testing {

void AccountLive::SetUp() {
  // Before the server starts: the registry is read by its thread from then on.
  register_all(registry_);
  AuthLive::SetUp();
}

Reader AccountLive::reader(const std::string& name, std::string email) {
  if (email.empty()) email = "reader" + std::to_string(++readers_) + "@example.net";
  Reader reader;
  reader.token = sign_up(name, email, "correct horse battery");
  reader.id = session_of(reader.token)["user"].value("id", "");
  EXPECT_FALSE(reader.id.empty());
  return reader;
}

RpcReply AccountLive::call(const std::string& procedure, const std::optional<Json>& input,
                           const std::string& token) {
  const auto dot = procedure.find('.');
  const std::string target = "/rpc/" + procedure.substr(0, dot) + "/" + procedure.substr(dot + 1);
  const Json body = input ? Json{{"json", *input}} : Json::object();
  const auto reply = post_json(
      target, body, token.empty() ? auth::testing::Headers{} : auth::testing::bearer(token));
  RpcReply out;
  out.status = reply.status;
  const auto envelope = Json::parse(reply.body, nullptr, false);
  EXPECT_TRUE(envelope.is_object()) << procedure << ": " << reply.body;
  if (envelope.is_object() && envelope.contains("json")) out.json = envelope["json"];
  return out;
}

}  // namespace vantoro::procedures::testing
