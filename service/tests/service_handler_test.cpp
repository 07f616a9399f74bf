// Routing, error records, CORS and caller identity, without a network in between.
#include <gtest/gtest.h>

#include "http/service_handler.h"
#include "procedures/procedures.h"
#include "rpc/envelope.h"
#include "test_support.h"

namespace vantoro::http {
namespace {

using rpc::Json;

// Drives the handler directly with built Request values over one seeded connection, adding test
// procedures that throw, require a caller and echo their input, a CORS policy given one extra
// origin with a trailing slash, and a token check that accepts a single token.
class Handling : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = vantoro::testing::seeded_db();
    ASSERT_TRUE(db_);
    procedures::register_all(registry_);
    registry_.add("test", "fails",
                  [](rpc::RequestContext&, const rpc::Value&) -> rpc::ProcedureResult {
                    // The table expects this as a 500 whose message contains the generic
                    // server-error text.
                    throw std::runtime_error("disk on fire");
                  });
    registry_.add("test", "whoami",
                  [](rpc::RequestContext& context, const rpc::Value&) -> rpc::ProcedureResult {
                    auto caller = context.require_user();
                    // With no caller, require_user's error is passed on unchanged, which the table
                    // expects as a 401.
                    if (!caller) return unexpected(caller.error());
                    return rpc::Value((*caller)->user_id);
                  });
    registry_.add("test", "echo",
                  [](rpc::RequestContext&, const rpc::Value& input) -> rpc::ProcedureResult {
                    // A body without a json member decodes to undefined, which this tells apart
                    // from an empty object that is echoed back.
                    if (input.is_undefined()) return rpc::Value("no input");
                    return input;
                  });
    handler_ = std::make_unique<ServiceHandler>(
        *db_, registry_, CorsPolicy({"http://127.0.0.1:4173/"}),
        [](db::Connection&, std::string_view token) -> std::optional<rpc::Caller> {
          if (token == "kofi-token") return rpc::Caller{"u-kofi"};
          return std::nullopt;
        });
  }

  // Bodies default to an empty envelope and headers to none, so most rows need only method and
  // target.
  Response send(std::string method, std::string target, std::string body = "{}",
                std::vector<Header> headers = {}) {
    Request request;
    request.method = std::move(method);
    request.target = std::move(target);
    request.headers = std::move(headers);
    request.body = std::move(body);
    return handler_->handle(request);
  }

  static Json body_of(const Response& response) { return Json::parse(response.body); }

  std::unique_ptr<db::Connection> db_;
  rpc::Registry registry_;
  std::unique_ptr<ServiceHandler> handler_;
};

TEST_F(Handling, RoutesRequestsAndAnswersWithEnvelopes) {
  // One hundred arrays inside the envelope object, 101 levels in all, for the nesting limit to
  // refuse.
  const std::string too_deep =
      std::string(R"({"json":)") + std::string(100, '[') + std::string(100, ']') + "}";
  const struct {
    const char* name;
    const char* method;
    const char* target;
    const char* body;
    int status;
    const char* code;     // error code, or "" for success
    const char* message;  // part of the error message
  } cases[] = {
      {"a procedure with input", "POST", "/rpc/catalog/getWork",
       R"({"json":{"id":"w-nine-doors"}})", 200, "", ""},
      {"a procedure without input", "POST", "/rpc/catalog/genres", "{}", 200, "", ""},
      {"an empty body is no input", "POST", "/rpc/catalog/genres", "", 200, "", ""},
      {"percent-encoded segments", "POST", "/rpc/catalog/get%57ork",
       R"({"json":{"id":"w-nine-doors"}})", 200, "", ""},
      {"the query string is ignored", "POST", "/rpc/catalog/genres?x=1", "{}", 200, "", ""},
      {"no input where one is needed", "POST", "/rpc/catalog/getWork", "{}", 400, "BAD_REQUEST",
       "needs an input record"},
      {"an unknown procedure", "POST", "/rpc/catalog/nope", "{}", 404, "NOT_FOUND",
       "No procedure named catalog.nope"},
      {"an unknown namespace", "POST", "/rpc/nope/getWork", "{}", 404, "NOT_FOUND", "nope.getWork"},
      {"a path of one segment", "POST", "/rpc/catalog", "{}", 404, "NOT_FOUND", "No procedure"},
      {"a path of three segments", "POST", "/rpc/catalog/getWork/x", "{}", 404, "NOT_FOUND",
       "No procedure"},
      {"a broken percent escape", "POST", "/rpc/catalog/get%5", "{}", 404, "NOT_FOUND",
       "No procedure"},
      {"case matters", "POST", "/rpc/catalog/getwork", "{}", 404, "NOT_FOUND", "catalog.getwork"},
      {"another address", "GET", "/", "", 404, "NOT_FOUND", "Nothing is served"},
      {"GET of a procedure", "GET", "/rpc/catalog/genres", "", 405, "METHOD_NOT_SUPPORTED",
       "called with POST, not GET"},
      {"PUT of a procedure", "PUT", "/rpc/catalog/genres", "{}", 405, "METHOD_NOT_SUPPORTED",
       "not PUT"},
      {"a body that is not JSON", "POST", "/rpc/catalog/genres", "{json:", 400, "BAD_REQUEST",
       "not valid JSON"},
      {"a JSON null body", "POST", "/rpc/catalog/genres", "null", 400, "BAD_REQUEST",
       "Invalid value envelope"},
      {"a body that is an array", "POST", "/rpc/catalog/genres", "[1]", 400, "BAD_REQUEST",
       "Invalid value envelope"},
      {"meta naming a missing member", "POST", "/rpc/catalog/getWork",
       R"({"json":{"id":"w-nine-doors"},"meta":[[1,"at"]]})", 400, "BAD_REQUEST",
       "Path segment: at"},
      {"meta of an unknown kind", "POST", "/rpc/catalog/getWork",
       R"({"json":{"id":"w-nine-doors"},"meta":[[42,"id"]]})", 400, "BAD_REQUEST",
       "unknown meta type code"},
      {"nesting too deep", "POST", "/rpc/test/echo", too_deep.c_str(), 400, "BAD_REQUEST",
       "nested deeper than"},
      {"a procedure that throws", "POST", "/rpc/test/fails", "{}", 500, "INTERNAL_SERVER_ERROR",
       "Internal Server Error"},
      {"a procedure that needs a user", "POST", "/rpc/test/whoami", "{}", 401, "UNAUTHORIZED",
       "Sign in"},
  };
  // Every answer, success or error, must be JSON with the JSON content type; success rows only
  // check that the json member exists.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Response response = send(c.method, c.target, c.body);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.header("content-type"), "application/json");
    const Json body = body_of(response);
    if (std::string_view(c.code).empty()) {
      EXPECT_TRUE(body.contains("json"));
      continue;
    }
    // Error records repeat the HTTP status inside and name their code; the message is matched by
    // fragment so wording around it can change.
    const Json& error = body["json"];
    EXPECT_EQ(error["code"], c.code);
    EXPECT_EQ(error["status"], c.status);
    EXPECT_NE(error["message"].get<std::string>().find(c.message), std::string::npos)
        << error["message"];
  }
}

TEST_F(Handling, ErrorRecordsHaveExactlyTheirFiveMembers) {
  // An unknown procedure gives a record of four members in this order, defined set to false, and
  // no meta beside it.
  const Json plain = body_of(send("POST", "/rpc/catalog/nope"));
  std::vector<std::string> names;
  for (const auto& [name, value] : plain["json"].items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"defined", "code", "status", "message"}));
  EXPECT_EQ(plain["json"]["defined"], false);
  EXPECT_FALSE(plain.contains("meta"));

  // An id of the wrong type is an input issue, so the record gains data as a fifth member, whose
  // first issue points at id.
  const Json with_data = body_of(send("POST", "/rpc/catalog/getWork", R"({"json":{"id":true}})"));
  names.clear();
  for (const auto& [name, value] : with_data["json"].items()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"defined", "code", "status", "message", "data"}));
  EXPECT_EQ(with_data["json"]["data"]["issues"][0]["path"], Json::array({"id"}));
}

TEST_F(Handling, InputKindsBeyondJsonArriveDecoded) {
  // Echo returns its decoded input, so getting the same meta back shows each marked member was
  // decoded into its kind and encoded again.
  const Response response =
      send("POST", "/rpc/test/echo",
           R"({"json":{"at":"2025-01-02T03:04:05.000Z","n":"12345678901234567890","s":["a"]},)"
           R"("meta":[[1,"at"],[0,"n"],[6,"s"]]})");
  ASSERT_EQ(response.status, 200);
  EXPECT_EQ(body_of(response)["meta"], Json::parse(R"([[1,"at"],[0,"n"],[6,"s"]])"));
  EXPECT_EQ(body_of(send("POST", "/rpc/test/echo", "{}"))["json"], "no input");
  EXPECT_EQ(body_of(send("POST", "/rpc/test/echo", R"({"json":{}})"))["json"], Json::object());
}

TEST_F(Handling, CorsAnswersKnownOriginsOnly) {
  const struct {
    const char* origin;
    bool allowed;
  } cases[] = {
      {"vantoro://app", true},
      {"http://localhost:5173", true},
      {"http://127.0.0.1:5173", true},
      {"http://127.0.0.1:4173", true},  // added on the command line, with a trailing slash
      {"http://127.0.0.1:5174", false},
      {"https://localhost:5173", false},
      {"null", false},
  };
  // Each origin is tried on a plain call and on a preflight; the preflight is 204 whether or not
  // the origin is known, and the call carries Vary: Origin.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.origin);
    const Response call = send("POST", "/rpc/catalog/genres", "{}", {{"origin", c.origin}});
    const Response preflight =
        send("OPTIONS", "/rpc/catalog/getWork", "",
             {{"origin", c.origin},
              {"access-control-request-method", "POST"},
              {"access-control-request-headers", "authorization,content-type"}});
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(call.header("vary"), "Origin");
    // A known origin is echoed with credentials allowed and the token header exposed; the
    // preflight also echoes the requested headers, rejoined with a comma and a space.
    if (c.allowed) {
      for (const Response* r : {&call, &preflight}) {
        EXPECT_EQ(r->header("access-control-allow-origin"), c.origin);
        EXPECT_EQ(r->header("access-control-allow-credentials"), "true");
        EXPECT_EQ(r->header("access-control-expose-headers"), "set-auth-token");
      }
      EXPECT_NE(preflight.header("access-control-allow-methods").find("POST"), std::string::npos);
      EXPECT_EQ(preflight.header("access-control-allow-headers"), "authorization, content-type");
    } else {
      EXPECT_EQ(call.header("access-control-allow-origin"), "");
      EXPECT_EQ(preflight.header("access-control-allow-origin"), "");
      EXPECT_EQ(preflight.header("access-control-allow-headers"), "");
    }
  }
  // Errors carry the headers too, or the page could not read them.
  const Response missing = send("POST", "/rpc/catalog/nope", "{}", {{"origin", "vantoro://app"}});
  EXPECT_EQ(missing.header("access-control-allow-origin"), "vantoro://app");
}

TEST_F(Handling, BearerTokensBecomeTheCaller) {
  const struct {
    const char* authorization;
    int status;
  } cases[] = {
      {"Bearer kofi-token", 200},  {"bearer kofi-token", 200},  {"Bearer   kofi-token  ", 200},
      {"Bearer other-token", 401}, {"Basic a29maTpwdw==", 401}, {"Bearer", 401},
      {"Bearerkofi-token", 401},
  };
  // The scheme name matches in any case and spaces around the token are dropped; a wrong token,
  // another scheme, a bare scheme or a scheme run into the token all give 401.
  for (const auto& c : cases) {
    const Response response =
        send("POST", "/rpc/test/whoami", "{}", {{"authorization", c.authorization}});
    EXPECT_EQ(response.status, c.status) << c.authorization;
    if (c.status == 200) EXPECT_EQ(body_of(response)["json"], "u-kofi") << c.authorization;
  }
  const Json work =
      body_of(send("POST", "/rpc/catalog/getWork", R"({"json":{"id":"w-keeper-of-ras-kamba"}})",
                   {{"authorization", "Bearer kofi-token"}}));
  // A signed-in caller also sees its own reading progress inside getWork; the seed has this caller
  // reading this work.
  EXPECT_EQ(work["json"]["myProgress"]["status"], "reading");
}

// json_nesting_depth counts open brackets of both kinds, skipping those inside strings, and gives
// up once the depth passes the limit it is handed.
TEST(JsonNesting, CountsBracketsOutsideStrings) {
  EXPECT_EQ(json_nesting_depth(R"({"a":[1,{"b":2}]})", 64), 3u);
  // The escaped quote does not end the string, so the brackets after it still don't count, leaving
  // only the outer object.
  EXPECT_EQ(json_nesting_depth(R"({"a":"[[[[\"{{{"})", 64), 1u);
  // A bare scalar has depth 0.
  EXPECT_EQ(json_nesting_depth("3", 64), 0u);
  // With limit 64 the count stops at 65, one past the limit, instead of reaching 1000.
  EXPECT_EQ(json_nesting_depth(std::string(1000, '['), 64), 65u) << "stops past the limit";
}

}  // namespace
}  // namespace vantoro::http
