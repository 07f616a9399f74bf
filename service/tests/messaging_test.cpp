// messaging.unreadTotal over HTTP: 0 while no conversation is stored, counted once there are.
#include <gtest/gtest.h>

#include "account_fixture.h"

namespace vantoro::procedures::testing {
namespace {

class UnreadTotal : public AccountLive {};

TEST_F(UnreadTotal, IsZeroWhileNoConversationIsStored) {
  const auto reader = this->reader("Efua Owusu");
  const auto reply = call("messaging.unreadTotal", Json::object(), reader.token);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json, (Json{{"count", 0}}));

  const auto anonymous = call("messaging.unreadTotal", Json::object());
  EXPECT_EQ(anonymous.status, 401);
  EXPECT_EQ(anonymous.json["code"], "UNAUTHORIZED");
  EXPECT_EQ(call("messaging.unreadTotal", Json::array(), reader.token).status, 400);
}

TEST_F(UnreadTotal, CountsOthersMessagesAfterTheReadMark) {
  const auto reader = this->reader("Efua Owusu");
  const auto friend_ = this->reader("Kwame Asante");
  ASSERT_TRUE(db_->exec_script(R"sql(
    CREATE TABLE dm_members (conversation_id TEXT, user_id TEXT, last_read_at INTEGER);
    CREATE TABLE dm_messages (conversation_id TEXT, sender_id TEXT, created_at INTEGER);
  )sql"));
  const struct {
    const char* conversation;
    const std::string& user;
    std::optional<std::int64_t> last_read_at;
  } members[] = {
      {"a", reader.id, 100}, {"a", friend_.id, 500}, {"b", reader.id, std::nullopt},
      {"b", friend_.id, 0},  {"c", friend_.id, 0},
  };
  for (const auto& m : members) {
    auto q = db_->query("INSERT INTO dm_members VALUES (?, ?, ?)");
    q.bind(1, m.conversation).bind(2, m.user);
    if (m.last_read_at) q.bind(3, *m.last_read_at);
    q.run();
  }
  const struct {
    const char* conversation;
    const std::string& sender;
    std::int64_t at;
  } messages[] = {
      {"a", friend_.id, 50},   // read
      {"a", friend_.id, 150},  // unread
      {"a", reader.id, 600},   // own; unread for the friend
      {"b", friend_.id, 10},   // never read: unread
      {"c", friend_.id, 10},   // not the reader's conversation
  };
  for (const auto& m : messages) {
    db_->query("INSERT INTO dm_messages VALUES (?, ?, ?)")
        .bind(1, m.conversation)
        .bind(2, m.sender)
        .bind(3, m.at)
        .run();
  }
  EXPECT_EQ(call("messaging.unreadTotal", Json::object(), reader.token).json["count"], 2);
  EXPECT_EQ(call("messaging.unreadTotal", Json::object(), friend_.token).json["count"], 1);
}

}  // namespace
}  // namespace vantoro::procedures::testing
