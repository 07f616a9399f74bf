// The program's own two native commands, called from the page through the real bridge: the
// reachability probe against local sockets, and the sign-in listener whose callback request
// reaches the page on a message channel.
import { type AddressInfo, createServer, type Server } from "node:net";
import { type AppRun, invoke, startApp, stopApp, waitFor } from "./lib/app";

let run: AppRun | undefined;
beforeAll(async () => {
  run = await startApp();
});
afterAll(() => stopApp(run));

const session = () => (run as AppRun).session;

function listen(): Promise<Server> {
  return new Promise((resolve, reject) => {
    const server = createServer((socket) => socket.destroy());
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

const portOf = (server: Server) => (server.address() as AddressInfo).port;

function close(server: Server): Promise<void> {
  return new Promise((resolve) => server.close(() => resolve()));
}

describe("probe_reachable", () => {
  test("true for a listening loopback port, false once nothing listens there", async () => {
    const server = await listen();
    const url = `http://127.0.0.1:${portOf(server)}/health`;
    expect(await invoke(session(), "probe_reachable", { url, timeoutMs: 2500 })).toEqual({ ok: true, value: true });
    await close(server);
    expect(await invoke(session(), "probe_reachable", { url, timeoutMs: 2500 })).toEqual({ ok: true, value: false });
    expect(await invoke(session(), "probe_reachable", { url: "mailto:reader@example.com", timeoutMs: 2500 })).toEqual({
      ok: true,
      value: false,
    });
  });

  test.each([
    [{ url: "http://127.0.0.1/" }, 'missing argument "timeoutMs" for "probe_reachable": expected a non-negative integer'],
    [{ url: "http://127.0.0.1/", timeoutMs: -1 }, 'invalid argument "timeoutMs" for "probe_reachable": expected a non-negative integer'],
    [{ url: "http://127.0.0.1/", timeoutMs: 2.5 }, 'invalid argument "timeoutMs" for "probe_reachable": expected a non-negative integer'],
    [{ timeoutMs: 2500 }, 'missing argument "url" for "probe_reachable": expected a string'],
  ])("%j is rejected", async (args, error) => {
    expect(await invoke(session(), "probe_reachable", args)).toEqual({ ok: false, error });
  });
});

describe("start_sign_in_listener", () => {
  test("answers a port whose callback request is delivered to the page's channel", async () => {
    const started = (await session().executeAsync(
      `const done = arguments[0];
       window.__signInMessages = [];
       const onCallback = window.__VANTORO_BRIDGE__.channel((message) => window.__signInMessages.push(message));
       window.__VANTORO_BRIDGE__.invoke("start_sign_in_listener", { onCallback }).then(
         (port) => done({ port }),
         (error) => done({ error: String(error.message) }));`,
    )) as { port?: number; error?: string };
    expect(started.error).toBeUndefined();
    const port = started.port as number;
    expect(Number.isInteger(port) && port >= 1 && port <= 65535).toBe(true);

    const favicon = await fetch(`http://127.0.0.1:${port}/favicon.ico`);
    expect(favicon.status).toBe(404);
    expect(await favicon.text()).toBe("Not found");

    const page = await fetch(`http://127.0.0.1:${port}/callback?code=abc&state=x%2Fy`);
    expect(page.status).toBe(200);
    expect(page.headers.get("cache-control")).toBe("no-store");
    expect(await page.text()).toContain("<h1>You're signed in</h1>");

    const messages = await waitFor("the callback on the channel", () =>
      session().execute("return window.__signInMessages.length > 0 ? window.__signInMessages : null"),
    );
    expect(messages).toEqual(["code=abc&state=x%2Fy"]);
  });

  test("a missing or malformed onCallback is rejected naming the argument", async () => {
    const error = 'argument "onCallback" for "start_sign_in_listener": expected a channel';
    expect(await invoke(session(), "start_sign_in_listener", {})).toEqual({ ok: false, error: `missing ${error}` });
    expect(await invoke(session(), "start_sign_in_listener", { onCallback: "callback" })).toEqual({
      ok: false,
      error: `invalid ${error}`,
    });
  });
});
