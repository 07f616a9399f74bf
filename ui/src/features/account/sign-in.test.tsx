import { fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { completeUser, renderApp, settledAt } from "../../../tests/app-harness";
import { fakeAuthEndpoints } from "./auth-endpoints.fixture";

const auth = vi.hoisted(() => ({ dropSessionQuery: vi.fn() }));
vi.mock("@/lib/auth", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/auth")>()),
  dropSessionQuery: auth.dropSessionQuery,
}));

const signedOut = { account: { user: null } } as const;

function fill(label: string | RegExp, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
}

beforeEach(() => {
  auth.dropSessionQuery.mockClear();
});

afterEach(() => {
  toast.dismiss();
  vi.unstubAllGlobals();
});

describe("sign-in", () => {
  it("shows each field's first failing rule and sends nothing", async () => {
    const endpoints = fakeAuthEndpoints();
    await renderApp({ ...signedOut, entries: ["/sign-in"] });
    fill("Email", "ada@example");
    fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByText("Enter a valid email address")).toBeInTheDocument();
    expect(screen.getByText("Password is required")).toBeInTheDocument();
    expect(screen.getByLabelText("Email")).toHaveAttribute("aria-invalid", "true");
    expect(endpoints.callsTo("/sign-in/email")).toEqual([]);
  });

  it.each([
    {
      answer: { status: 401, body: { code: "INVALID", message: "Invalid email or password" } },
      description: "Invalid email or password",
    },
    {
      answer: { status: 500, body: {} },
      description: "Check your email and password and try again.",
    },
  ])(
    "a refused sign-in says $description and keeps the fields",
    async ({ answer, description }) => {
      fakeAuthEndpoints({ "/sign-in/email": () => answer });
      const { router } = await renderApp({ ...signedOut, entries: ["/sign-in"] });
      fill("Email", "ada@example.com");
      fill("Password", "wrong-password");
      fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
      expect(await screen.findByText("Couldn't sign you in")).toBeInTheDocument();
      expect(screen.getByText(description)).toBeInTheDocument();
      expect(screen.getByLabelText("Email")).toHaveValue("ada@example.com");
      expect(screen.getByLabelText("Password")).toHaveValue("wrong-password");
      expect(router.state.location.pathname).toBe("/sign-in");
    },
  );

  it("sends the trimmed address and the password as typed, then opens /home", async () => {
    const endpoints = fakeAuthEndpoints();
    const { router, guards } = await renderApp({ ...signedOut, entries: ["/sign-in"] });
    endpoints.handle("/sign-in/email", () => {
      guards.account.user = completeUser;
      return { body: { token: "t" } };
    });
    fill("Email", "  ada@example.com ");
    fill("Password", " secret ");
    fireEvent.submit(screen.getByLabelText("Password"));
    await settledAt(router, "/home");
    expect(endpoints.callsTo("/sign-in/email").map((c) => c.body)).toEqual([
      { email: "ada@example.com", password: " secret " },
    ]);
    expect(auth.dropSessionQuery).toHaveBeenCalledTimes(1);
  });

  it("runs one submission at a time", async () => {
    let answer: () => void = () => undefined;
    const endpoints = fakeAuthEndpoints({
      "/sign-in/email": () =>
        new Promise((resolve) => {
          answer = () => resolve({ status: 401, body: { message: "No" } });
        }),
    });
    await renderApp({ ...signedOut, entries: ["/sign-in"] });
    fill("Email", "ada@example.com");
    fill("Password", "x");
    const form = screen.getByLabelText("Password");
    fireEvent.submit(form);
    fireEvent.submit(form);
    await waitFor(() => expect(screen.getByRole("button", { name: "Sign in" })).toBeDisabled());
    answer();
    expect(await screen.findByText("No")).toBeInTheDocument();
    expect(endpoints.callsTo("/sign-in/email")).toHaveLength(1);
  });

  it("the eye button shows and hides the password", async () => {
    fakeAuthEndpoints();
    await renderApp({ ...signedOut, entries: ["/sign-in"] });
    const password = screen.getByLabelText("Password");
    expect(password).toHaveAttribute("type", "password");
    expect(password).toHaveAttribute("autocomplete", "current-password");
    fireEvent.click(screen.getByRole("button", { name: "Show password" }));
    expect(password).toHaveAttribute("type", "text");
    expect(screen.getByRole("button", { name: "Hide password" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
  });

  it("links to sign-up in place of this entry, and to the reset screen", async () => {
    fakeAuthEndpoints();
    const { router } = await renderApp({ ...signedOut, entries: ["/onboarding", "/sign-in"] });
    expect(screen.getByRole("link", { name: "Forgot password?" })).toHaveAttribute(
      "href",
      "/forgot-password",
    );
    fireEvent.click(screen.getByRole("link", { name: "Create an account" }));
    await settledAt(router, "/sign-up");
    // The sign-in entry was replaced: going back leaves the account screens.
    router.history.back();
    await settledAt(router, "/onboarding");
  });
});
