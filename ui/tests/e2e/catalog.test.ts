import type { Page, Request } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Work } from "../../src/lib/rpc";
import { type Browser, e2eEnvironment, launchBrowser } from "./browser";
import type { ProbeOutcome, TransportProbe } from "./probe/probe";
import { seededWork } from "./seeded";

const env = e2eEnvironment();
let browser: Browser;
let page: Page;
const requests: Request[] = [];

beforeAll(async () => {
  browser = await launchBrowser();
  page = await browser.context.newPage();
  page.on("request", (request) => {
    if (request.url().startsWith(env.serviceUrl)) requests.push(request);
  });
  await page.goto(`${env.appUrl}/__e2e/`);
  await page.waitForFunction(() => window.transportProbe !== undefined);
});

afterAll(async () => {
  await browser?.close();
});

const getWork = (id: string) =>
  page.evaluate(
    (workId) => (window.transportProbe as TransportProbe).getWork(workId),
    id,
  ) as Promise<ProbeOutcome<Work>>;

describe("the interface's transport in Chromium against the reference service", () => {
  it("fetches a seeded work with catalog.getWork", async () => {
    const seeded = seededWork(env.dataDir);
    requests.length = 0;
    const outcome = await getWork(seeded.id);

    expect(outcome).toMatchObject({ ok: true, value: { id: seeded.id, title: seeded.title } });
    if (!outcome.ok) return;
    expect(outcome.value.chapters.map((c) => c.id)).toEqual(seeded.chapterIds);

    const sent = requests.filter((r) => r.method() === "POST");
    expect(sent.map((r) => r.url())).toEqual([`${env.serviceUrl}/rpc/catalog/getWork`]);
    expect(sent[0]?.postData()).toBe(JSON.stringify({ json: { id: seeded.id } }));
    expect(sent[0]?.headers().authorization).toBeUndefined();
  });

  it("reports a work that does not exist as NOT_FOUND", async () => {
    const outcome = await getWork("w-does-not-exist");
    expect(outcome).toEqual({
      ok: false,
      error: expect.objectContaining({ name: "RpcError", code: "NOT_FOUND", status: 404 }),
    });
  });
});

describe("the static server", () => {
  it("answers a route path with the interface's entry document", async () => {
    const response = await fetch(`${env.appUrl}/read/some-chapter`);
    expect(response.status).toBe(200);
    const html = await response.text();
    expect(html).toContain('<div id="app">');
    expect(html).toContain("<title>Vantoro</title>");
  });
});
