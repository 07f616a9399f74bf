import { describe, expect, it } from "vitest";
import { ConfigError, config, parseConfig } from "./config";

const valid = {
  SERVER_URL: "https://api.example.test",
  WEB_APP_URL: "",
  STUDIO_URL: "",
  PLAY_STORE_URL: "",
  STAGE: "",
  CRASH_REPORT_DSN: "",
};

describe("configuration", () => {
  it.each([
    ["only SERVER_URL set", {}, { SERVER_URL: "https://api.example.test" }],
    [
      "every value set",
      {
        WEB_APP_URL: "https://web.example.test",
        STUDIO_URL: "https://studio.example.test/",
        PLAY_STORE_URL: "https://store.example.test/app?id=1",
        STAGE: "beta",
        CRASH_REPORT_DSN: "https://key@crash.example.test/42",
      },
      {
        SERVER_URL: "https://api.example.test",
        WEB_APP_URL: "https://web.example.test",
        STUDIO_URL: "https://studio.example.test/",
        PLAY_STORE_URL: "https://store.example.test/app?id=1",
        STAGE: "beta",
        CRASH_REPORT_DSN: "https://key@crash.example.test/42",
      },
    ],
    [
      "a loopback service address",
      { SERVER_URL: "http://127.0.0.1:8787" },
      { SERVER_URL: "http://127.0.0.1:8787" },
    ],
  ])("accepts %s; empty values are absent", (_, overrides, expected) => {
    expect(parseConfig({ ...valid, ...overrides })).toStrictEqual(expected);
  });

  it.each([
    ["SERVER_URL missing", { SERVER_URL: undefined }, ["SERVER_URL"]],
    ["SERVER_URL empty", { SERVER_URL: "" }, ["SERVER_URL"]],
    ["SERVER_URL not a URL", { SERVER_URL: "api.example.test" }, ["SERVER_URL"]],
    ["SERVER_URL not a web address", { SERVER_URL: "file:///etc/passwd" }, ["SERVER_URL"]],
    ["an optional address malformed", { STUDIO_URL: "studio" }, ["STUDIO_URL"]],
    [
      "several values wrong at once",
      { SERVER_URL: "", WEB_APP_URL: "nope", PLAY_STORE_URL: "ftp://x.test" },
      ["SERVER_URL", "WEB_APP_URL", "PLAY_STORE_URL"],
    ],
    ["STAGE not text", { STAGE: 3 }, ["STAGE"]],
  ])("rejects %s and names the invalid values", (_, overrides, invalid) => {
    let error: unknown;
    try {
      parseConfig({ ...valid, ...overrides });
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(ConfigError);
    expect((error as ConfigError).invalid).toStrictEqual(invalid);
    for (const name of invalid) expect((error as ConfigError).message).toContain(name);
  });

  it("is read-only once validated", () => {
    expect(Object.isFrozen(config)).toBe(true);
    expect(config.SERVER_URL).toBe("http://127.0.0.1:18787");
  });
});
