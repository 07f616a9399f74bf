import { fireEvent, screen, within } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderApp, settledAt } from "../../../tests/app-harness";
import { fakeAuthEndpoints } from "./auth-endpoints.fixture";

const auth = vi.hoisted(() => ({ signInWithProvider: vi.fn() }));
vi.mock("@/lib/auth", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/auth")>()),
  signInWithProvider: auth.signInWithProvider,
}));

const signedOut = { account: { user: null } } as const;

function fill(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
}

function fillForm(values: Partial<Record<string, string>> = {}) {
  fill("Full name", values.name ?? "Ada Obi");
  fill("Email", values.email ?? "ada@example.com");
  fill("Password", values.password ?? "Reading4ever!");
  fill("Confirm password", values.confirm ?? values.password ?? "Reading4ever!");
}

const meter = () => document.querySelector("[data-slot='strength-meter']");

beforeEach(() => {
  auth.signInWithProvider.mockReset();
});

afterEach(() => {
  toast.dismiss();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("sign-up form", () => {
  it.each([
    { password: "abcdefgh", score: "1", label: "Weak", colour: "#EF4444", filled: 1 },
    { password: "Reading4ever!", score: "4", label: "Strong", colour: "#22C55E", filled: 4 },
    { password: "abc", score: "0", label: null, colour: null, filled: 0 },
  ])("strength of $password: $filled bars, label $label", async (row) => {
    fakeAuthEndpoints();
    await renderApp({ ...signedOut, entries: ["/sign-up"] });
    expect(meter()).toBeNull();
    fill("Password", row.password);
    expect(meter()).toHaveAttribute("data-score", row.score);
    const bars = meter()?.querySelectorAll("[data-filled='true']") ?? [];
    expect(bars).toHaveLength(row.filled);
    for (const bar of bars) expect((bar as HTMLElement).style.backgroundColor).toBe(row.colour);
    if (row.label) {
      expect(within(meter() as HTMLElement).getByText(row.label)).toBeInTheDocument();
    } else {
      expect(within(meter() as HTMLElement).queryByText(/Weak|Fair|Good|Strong/)).toBeNull();
    }
  });

  it("a three-letter password is refused on submit, and nothing is sent", async () => {
    const endpoints = fakeAuthEndpoints();
    await renderApp({ ...signedOut, entries: ["/sign-up"] });
    fillForm({ password: "abc" });
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Create account" }));
    expect(await screen.findByText("Use at least 8 characters")).toBeInTheDocument();
    expect(endpoints.calls).toEqual([]);
  });

  it("the unticked policy box shows its message in place of the age note", async () => {
    fakeAuthEndpoints();
    await renderApp({ ...signedOut, entries: ["/sign-up"] });
    expect(screen.getByText("You must be at least 13 to use Vantoro.")).toBeInTheDocument();
    fillForm();
    fireEvent.click(screen.getByRole("button", { name: "Create account" }));
    expect(
      await screen.findByText("Please accept the Privacy Policy and Terms to continue"),
    ).toBeInTheDocument();
    expect(screen.queryByText("You must be at least 13 to use Vantoro.")).toBeNull();
  });

  it.each([
    ["Privacy Policy", "http://127.0.0.1:18787/legal/privacy"],
    ["Terms and Conditions", "http://127.0.0.1:18787/legal/terms"],
  ])("the %s link opens outside without ticking the box", async (name, address) => {
    fakeAuthEndpoints();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await renderApp({ ...signedOut, entries: ["/sign-up"] });
    const box = screen.getByRole("checkbox");
    expect(box).toHaveAttribute("id", "accept-policies");
    fireEvent.click(screen.getByRole("link", { name }));
    expect(open).toHaveBeenCalledWith(address, "_blank", "noopener,noreferrer");
    expect(box).not.toBeChecked();
  });

  it("creates the account with trimmed values and goes on to verify the address", async () => {
    const endpoints = fakeAuthEndpoints({ "/sign-up/email": () => ({ body: { token: null } }) });
    const { router } = await renderApp({ ...signedOut, entries: ["/sign-up"] });
    fillForm({ name: "  Ada Obi ", email: " ada@example.com  " });
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Create account" }));
    await settledAt(router, "/verify-email");
    expect(router.state.location.search).toEqual({ email: "ada@example.com" });
    expect(endpoints.callsTo("/sign-up/email").map((c) => c.body)).toEqual([
      {
        name: "Ada Obi",
        email: "ada@example.com",
        password: "Reading4ever!",
        callbackURL: `${window.location.origin}/home`,
      },
    ]);
    expect(await screen.findByText("Account created")).toBeInTheDocument();
    expect(
      screen.getByText("We sent a link to your email. Open it to verify and you'll be signed in."),
    ).toBeInTheDocument();
  });

  it("a refused sign-up keeps the form and gives the service's reason", async () => {
    fakeAuthEndpoints({
      "/sign-up/email": () => ({ status: 422, body: { message: "User already exists" } }),
    });
    const { router } = await renderApp({ ...signedOut, entries: ["/sign-up"] });
    fillForm();
    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Create account" }));
    expect(await screen.findByText("Couldn't create your account")).toBeInTheDocument();
    expect(screen.getByText("User already exists")).toBeInTheDocument();
    expect(screen.getByLabelText("Full name")).toHaveValue("Ada Obi");
    expect(router.state.location.pathname).toBe("/sign-up");
  });

  it("provider sign-up is blocked until the policies are accepted", async () => {
    fakeAuthEndpoints();
    auth.signInWithProvider.mockReturnValue(new Promise(() => undefined));
    await renderApp({ ...signedOut, entries: ["/sign-up"] });
    fireEvent.click(screen.getByRole("button", { name: "Sign up with Google" }));
    expect(await screen.findByText("Sign-up failed")).toBeInTheDocument();
    expect(
      screen.getAllByText("Please accept the Privacy Policy and Terms to continue").length,
    ).toBeGreaterThan(0);
    expect(auth.signInWithProvider).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole("checkbox"));
    fireEvent.click(screen.getByRole("button", { name: "Sign up with Google" }));
    expect(auth.signInWithProvider).toHaveBeenCalledWith("google", expect.any(AbortSignal));
  });
});
