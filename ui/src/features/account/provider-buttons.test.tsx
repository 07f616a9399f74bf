import { fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SignInError } from "@/lib/auth";
import { renderApp, settledAt } from "../../../tests/app-harness";
import { type FakeBridge, installFakeBridge } from "../../../tests/fake-bridge";
import { fakeAuthEndpoints } from "./auth-endpoints.fixture";

const auth = vi.hoisted(() => ({ signInWithProvider: vi.fn() }));
vi.mock("@/lib/auth", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/auth")>()),
  signInWithProvider: auth.signInWithProvider,
}));

const signedOut = { account: { user: null } } as const;
let shell: FakeBridge | null = null;

function desktop(platform: string) {
  shell = installFakeBridge({ "window.is_maximized": () => false }, { platform });
}

/** An attempt that runs until its signal aborts it, like the browser hand-off. */
function runsUntilAborted() {
  const signals: AbortSignal[] = [];
  auth.signInWithProvider.mockImplementation(
    (_provider: string, signal: AbortSignal) =>
      new Promise((_, reject) => {
        signals.push(signal);
        signal.addEventListener("abort", async () => {
          const { SignInCancelledError } = await import("@/lib/auth");
          reject(new SignInCancelledError());
        });
      }),
  );
  return signals;
}

beforeEach(() => {
  auth.signInWithProvider.mockReset();
  fakeAuthEndpoints();
});

afterEach(() => {
  shell?.uninstall();
  shell = null;
  toast.dismiss();
  vi.unstubAllGlobals();
});

describe("which providers are offered", () => {
  it.each([
    { where: "a browser", platform: null, apple: false },
    { where: "the shell on Windows", platform: "windows", apple: false },
    { where: "the shell on Linux", platform: "linux", apple: false },
    { where: "the shell on macOS", platform: "macos", apple: true },
  ])("in $where Apple is offered: $apple", async ({ platform, apple }) => {
    if (platform) desktop(platform);
    await renderApp({ ...signedOut, entries: ["/sign-in"] });
    expect(screen.getByRole("button", { name: "Sign in with Google" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Sign in with Apple" }) !== null).toBe(apple);
  });
});

describe("an attempt inside the shell", () => {
  it("marks the pressed provider busy, disables both and offers Cancel", async () => {
    desktop("macos");
    const signals = runsUntilAborted();
    await renderApp({ ...signedOut, entries: ["/sign-in"] });
    fireEvent.click(screen.getByRole("button", { name: "Sign in with Apple" }));
    const apple = screen.getByRole("button", { name: "Sign in with Apple" });
    expect(apple).toHaveAttribute("aria-busy", "true");
    expect(apple).toBeDisabled();
    expect(screen.getByRole("button", { name: "Sign in with Google" })).toBeDisabled();
    expect(auth.signInWithProvider).toHaveBeenCalledWith("apple", signals[0]);
    expect(
      screen.getByText(/Finish signing in in your browser, then come back here\./),
    ).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(signals[0]?.aborted).toBe(true);
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Sign in with Google" })).toBeEnabled(),
    );
    expect(screen.queryByText(/Finish signing in/)).toBeNull();
    // A cancellation shows nothing.
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText("Couldn't sign you in")).toBeNull();
  });

  it("leaving the screen gives the attempt up", async () => {
    desktop("linux");
    const signals = runsUntilAborted();
    const { router } = await renderApp({ ...signedOut, entries: ["/sign-in"] });
    fireEvent.click(screen.getByRole("button", { name: "Sign in with Google" }));
    expect(signals).toHaveLength(1);
    fireEvent.click(screen.getByRole("link", { name: "Create an account" }));
    await settledAt(router, "/sign-up");
    expect(signals[0]?.aborted).toBe(true);
  });

  it.each([
    {
      failure: new SignInError("web:auth.social.timedOut", "Sign-in timed out. Please try again."),
      shown: "Sign-in timed out. Please try again.",
    },
    { failure: new Error(""), shown: "Could not sign in. Please try again." },
  ])("a failure shows $shown and frees the buttons", async ({ failure, shown }) => {
    desktop("linux");
    auth.signInWithProvider.mockRejectedValue(failure);
    await renderApp({ ...signedOut, entries: ["/sign-in"] });
    fireEvent.click(screen.getByRole("button", { name: "Sign in with Google" }));
    expect(await screen.findByText("Couldn't sign you in")).toBeInTheDocument();
    expect(screen.getByText(shown)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Sign in with Google" })).toBeEnabled();
  });
});

it("outside the shell there is no Cancel line while the browser moves to the provider", async () => {
  auth.signInWithProvider.mockReturnValue(new Promise(() => undefined));
  await renderApp({ ...signedOut, entries: ["/sign-in"] });
  fireEvent.click(screen.getByRole("button", { name: "Sign in with Google" }));
  expect(screen.getByRole("button", { name: "Sign in with Google" })).toHaveAttribute(
    "aria-busy",
    "true",
  );
  expect(screen.queryByText(/Finish signing in/)).toBeNull();
});
