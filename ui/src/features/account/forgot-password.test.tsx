import { fireEvent, screen } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderApp } from "../../../tests/app-harness";
import { fakeAuthEndpoints } from "./auth-endpoints.fixture";

afterEach(() => {
  toast.dismiss();
  vi.unstubAllGlobals();
});

async function request(email: string) {
  fireEvent.change(screen.getByLabelText("Email"), { target: { value: email } });
  fireEvent.click(screen.getByRole("button", { name: "Send the link" }));
}

describe("forgot password", () => {
  it("sends the trimmed address with the reset page, then says where the link went", async () => {
    const endpoints = fakeAuthEndpoints({ "/request-password-reset": () => ({ body: {} }) });
    await renderApp({ account: { user: null }, entries: ["/forgot-password"] });
    await request("  ada@example.com ");
    expect(await screen.findByRole("heading", { name: "Check your inbox" })).toBeInTheDocument();
    expect(screen.getByText("We sent a reset link to ada@example.com.")).toBeInTheDocument();
    const bold = screen.getByText("The link expires in 1 hour.");
    expect(bold.tagName).toBe("STRONG");
    expect(bold.parentElement).toHaveTextContent(
      "The link expires in 1 hour. Open it to set a new password, then sign in here.",
    );
    expect(screen.queryByLabelText("Email")).toBeNull();
    expect(screen.getByRole("link", { name: "Sign in" })).toHaveAttribute("href", "/sign-in");
    expect(endpoints.callsTo("/request-password-reset").map((c) => c.body)).toEqual([
      { email: "ada@example.com", redirectTo: "http://127.0.0.1:18787/reset-password" },
    ]);
  });

  it.each([
    { answer: { status: 429, body: { message: "Too many requests" } }, shown: "Too many requests" },
    {
      answer: { status: 500, body: {} },
      shown: "Something went wrong on our side. Try again in a moment.",
    },
  ])("a failure says $shown and keeps the form", async ({ answer, shown }) => {
    fakeAuthEndpoints({ "/request-password-reset": () => answer });
    await renderApp({ account: { user: null }, entries: ["/forgot-password"] });
    await request("ada@example.com");
    expect(await screen.findByText("Couldn't send the reset link")).toBeInTheDocument();
    expect(screen.getByText(shown)).toBeInTheDocument();
    expect(screen.getByLabelText("Email")).toHaveValue("ada@example.com");
  });

  it("an invalid address is refused before anything is sent", async () => {
    const endpoints = fakeAuthEndpoints();
    await renderApp({ account: { user: null }, entries: ["/forgot-password"] });
    await request("ada.@example.com");
    expect(await screen.findByText("Enter a valid email address")).toBeInTheDocument();
    expect(endpoints.callsTo("/request-password-reset")).toEqual([]);
  });
});
