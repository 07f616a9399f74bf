import { afterEach, describe, expect, it, vi } from "vitest";

vi.mock("@sentry/browser", () => ({ init: vi.fn(), captureException: vi.fn() }));

// Each test gets a fresh page: the reporter starts at most once per page.
async function load() {
  vi.resetModules();
  const client = await import("@sentry/browser");
  const reporter = await import("./crash-reporter");
  const { reportError } = await import("./report-error");
  return { client: vi.mocked(client), ...reporter, reportError };
}

const dsn = "https://key@crash.example.test/7";
const desktop = { desktop: true, platform: "linux", version: "0.2.0" };
const web = { desktop: false, platform: null, version: "0.2.0" };

afterEach(() => vi.clearAllMocks());

describe("crash reporter", () => {
  it.each([
    [
      "desktop on Linux",
      { CRASH_REPORT_DSN: dsn, STAGE: "beta" },
      desktop,
      { environment: "beta", release: "vantoro-linux@0.2.0", app: "linux" },
    ],
    [
      "desktop on Windows, no stage",
      { CRASH_REPORT_DSN: dsn },
      { ...desktop, platform: "windows" },
      { environment: "production", release: "vantoro-windows@0.2.0", app: "windows" },
    ],
    [
      "the web",
      { CRASH_REPORT_DSN: dsn, STAGE: "production" },
      web,
      { environment: "production", release: undefined, app: "web" },
    ],
  ])("starts with the settings for %s", async (_, config, host, expected) => {
    const { client, startCrashReporter, crashReporterReady } = await load();
    expect(startCrashReporter(config, host)).toBe(true);
    await crashReporterReady();
    expect(client.init).toHaveBeenCalledTimes(1);
    const options = client.init.mock.calls[0]?.[0];
    expect(options).toMatchObject({
      dsn,
      environment: expected.environment,
      tracesSampleRate: 0,
      dataCollection: { userInfo: false, cookies: false },
      initialScope: { tags: { app: expected.app } },
    });
    expect(options?.release).toBe(expected.release);
  });

  it("stays off without CRASH_REPORT_DSN: nothing starts and reported errors go nowhere", async () => {
    const { client, startCrashReporter, reportError, crashReporterReady } = await load();
    expect(startCrashReporter({ STAGE: "beta" }, desktop)).toBe(false);
    reportError(new Error("boom"));
    await crashReporterReady();
    expect(client.init).not.toHaveBeenCalled();
    expect(client.captureException).not.toHaveBeenCalled();
  });

  it("sends each reported error once it runs", async () => {
    const { client, startCrashReporter, reportError, crashReporterReady } = await load();
    startCrashReporter({ CRASH_REPORT_DSN: dsn }, web);
    startCrashReporter({ CRASH_REPORT_DSN: dsn }, web);
    // Reported while the client is still loading: sent once it has started.
    const error = new Error("screen failed");
    reportError(error);
    expect(client.init).not.toHaveBeenCalled();
    await crashReporterReady();
    await Promise.resolve();
    expect(client.init).toHaveBeenCalledTimes(1);
    expect(client.captureException).toHaveBeenCalledWith(error);
    expect(client.init.mock.invocationCallOrder[0]).toBeLessThan(
      client.captureException.mock.invocationCallOrder[0] ?? 0,
    );
  });

  it("a client that cannot load leaves the page running and reports nowhere", async () => {
    vi.resetModules();
    vi.doMock("@sentry/browser", () => {
      throw new Error("chunk missing");
    });
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    try {
      const reporter = await import("./crash-reporter");
      const { reportError } = await import("./report-error");
      expect(reporter.startCrashReporter({ CRASH_REPORT_DSN: dsn }, web)).toBe(true);
      reportError(new Error("after a failed load"));
      await expect(reporter.crashReporterReady()).resolves.toBeUndefined();
      expect(errors).toHaveBeenCalledWith("The crash reporter could not load", expect.anything());
    } finally {
      errors.mockRestore();
      vi.doUnmock("@sentry/browser");
    }
  });
});
