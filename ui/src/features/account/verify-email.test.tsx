import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { liveSession } from "@/lib/auth";
import { renderApp, settledAt } from "../../../tests/app-harness";
import { type FakeBridge, installFakeBridge } from "../../../tests/fake-bridge";
import { fakeAuthEndpoints } from "./auth-endpoints.fixture";

const unverified = {
  id: "u1",
  name: "Ada Obi",
  email: "ada@example.com",
  emailVerified: false,
  username: null,
  image: null,
};
const session = (user: object) => ({ body: { user, session: { id: "s" } } });
let shell: FakeBridge | null = null;

afterEach(() => {
  shell?.uninstall();
  shell = null;
  toast.dismiss();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("what the screen says", () => {
  it.each([
    {
      where: "browser, address in the search",
      desktop: false,
      entry: "/verify-email?email=kemi%40example.com",
      subtitle:
        "We sent a link to kemi@example.com. Open it and you'll be signed in. There's no code to copy.",
      how: "Opening the link signs you in",
    },
    {
      where: "shell, address in the search",
      desktop: true,
      entry: "/verify-email?email=kemi%40example.com",
      subtitle:
        "We sent a link to kemi@example.com. Open it to verify, then come back here and sign in.",
      how: "The link opens in your browser",
    },
    {
      where: "shell, no address anywhere",
      desktop: true,
      entry: "/verify-email",
      subtitle: "We sent you a link. Open it to verify, then come back here and sign in.",
      how: "The link opens in your browser",
    },
    {
      where: "browser, no address anywhere",
      desktop: false,
      entry: "/verify-email",
      subtitle: "We sent you a link. Open it and you'll be signed in. There's no code to copy.",
      how: "Opening the link signs you in",
    },
  ])("$where", async ({ desktop, entry, subtitle, how }) => {
    fakeAuthEndpoints({ "/get-session": () => ({ body: null }) });
    if (desktop) shell = installFakeBridge({ "window.is_maximized": () => false });
    await act(() => liveSession.refetch());
    await renderApp({ account: { user: null }, entries: [entry] });
    expect(screen.getByText(subtitle)).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: how })).toBeInTheDocument();
  });

  it("without a search address, uses the signed-in person's", async () => {
    fakeAuthEndpoints({ "/get-session": () => session(unverified) });
    await act(() => liveSession.refetch());
    await renderApp({ account: { user: null }, entries: ["/verify-email"] });
    expect(
      await screen.findByText(
        "We sent a link to ada@example.com. Open it and you'll be signed in. There's no code to copy.",
      ),
    ).toBeInTheDocument();
  });
});

describe("resending the link", () => {
  it("counts down a minute after a success, once a second, then offers it again", async () => {
    const endpoints = fakeAuthEndpoints({
      "/get-session": () => ({ body: null }),
      "/send-verification-email": () => ({ body: { status: true } }),
    });
    await renderApp({
      account: { user: null },
      entries: ["/verify-email?email=ada%40example.com"],
    });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    fireEvent.click(screen.getByRole("button", { name: "Send it again" }));
    const button = await screen.findByRole("button", { name: "Send again in 60s" });
    expect(button).toBeDisabled();
    expect(screen.getByText("Sent again. Check your inbox.")).toBeInTheDocument();
    expect(screen.getByText("Verification email sent")).toBeInTheDocument();
    expect(endpoints.callsTo("/send-verification-email").map((c) => c.body)).toEqual([
      { email: "ada@example.com", callbackURL: `${window.location.origin}/home` },
    ]);

    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByRole("button", { name: "Send again in 59s" })).toBeDisabled();
    for (let second = 58; second >= 1; second -= 1) {
      await act(() => vi.advanceTimersByTimeAsync(1000));
      expect(screen.getByRole("button", { name: `Send again in ${second}s` })).toBeDisabled();
    }
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByRole("button", { name: "Send it again" })).toBeEnabled();
    // The banner stays while the screen does.
    expect(screen.getByText("Sent again. Check your inbox.")).toBeInTheDocument();
  });

  it("a failure gives the service's message or the server-error text, and no cooldown", async () => {
    const endpoints = fakeAuthEndpoints({
      "/get-session": () => ({ body: null }),
      "/send-verification-email": () => ({ status: 500, body: {} }),
    });
    await renderApp({
      account: { user: null },
      entries: ["/verify-email?email=ada%40example.com"],
    });
    fireEvent.click(screen.getByRole("button", { name: "Send it again" }));
    expect(await screen.findByText("Couldn't resend the email")).toBeInTheDocument();
    expect(
      screen.getByText("Something went wrong on our side. Try again in a moment."),
    ).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Send it again" })).toBeEnabled();
    expect(endpoints.callsTo("/send-verification-email")).toHaveLength(1);
  });

  it("does nothing without an address", async () => {
    const endpoints = fakeAuthEndpoints({ "/get-session": () => ({ body: null }) });
    await act(() => liveSession.refetch());
    await renderApp({ account: { user: null }, entries: ["/verify-email"] });
    fireEvent.click(screen.getByRole("button", { name: "Send it again" }));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(endpoints.callsTo("/send-verification-email")).toEqual([]);
  });
});

describe("carrying on", () => {
  it("inside the shell it only goes to sign-in, without any request", async () => {
    shell = installFakeBridge({ "window.is_maximized": () => false });
    const endpoints = fakeAuthEndpoints({ "/get-session": () => ({ body: null }) });
    const { router } = await renderApp({
      account: { user: null },
      entries: ["/verify-email?email=ada%40example.com"],
    });
    const before = endpoints.calls.length;
    fireEvent.click(screen.getByRole("button", { name: "I've verified, sign in" }));
    await settledAt(router, "/sign-in");
    expect(endpoints.calls.slice(before).filter((c) => c.path !== "/get-session")).toEqual([]);
    expect(endpoints.calls.slice(before).some((c) => c.query.includes("disableCookieCache"))).toBe(
      false,
    );
  });

  it.each([
    {
      state: "verified",
      answer: session({ ...unverified, emailVerified: true }),
      title: "Email verified",
      body: "Your account is active. Let's finish setting it up.",
      lands: "/home",
    },
    {
      state: "not yet verified",
      answer: session(unverified),
      title: "Not verified yet",
      body: "Open the link in the email we sent, then come back and try again.",
      lands: "/verify-email",
    },
    {
      state: "signed in nowhere",
      answer: { body: null },
      title: "Verified on another device?",
      body: "Sign in here to carry on.",
      lands: "/sign-in",
    },
    {
      state: "a failed check",
      answer: { status: 503, body: { message: "Down" } },
      title: "Couldn't check your status",
      body: "You may be offline. Check your connection and try again.",
      lands: "/verify-email",
    },
  ])("in a browser, $state", async ({ answer, title, body, lands }) => {
    const endpoints = fakeAuthEndpoints({ "/get-session": () => ({ body: null }) });
    const { router, guards } = await renderApp({
      account: { user: null },
      entries: ["/verify-email?email=ada%40example.com"],
    });
    endpoints.handle("/get-session", (call) => {
      if (call.query.includes("disableCookieCache=true") && lands === "/home") {
        guards.account.user = { ...unverified, emailVerified: true, username: "ada" };
      }
      return answer;
    });
    fireEvent.click(screen.getByRole("button", { name: "I've verified, continue" }));
    expect(await screen.findByText(title)).toBeInTheDocument();
    expect(screen.getByText(body)).toBeInTheDocument();
    await settledAt(router, lands);
    expect(
      endpoints.callsTo("/get-session").filter((c) => c.query === "?disableCookieCache=true"),
    ).toHaveLength(1);
    await waitFor(() =>
      expect(
        screen.queryByRole("button", { name: /I've verified/ })?.getAttribute("aria-busy") ?? null,
      ).toBeNull(),
    );
  });
});
