import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderApp, ServiceFailure, settledAt } from "../../../tests/app-harness";

const auth = vi.hoisted(() => ({ dropSessionQuery: vi.fn() }));
vi.mock("@/lib/auth", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/auth")>()),
  dropSessionQuery: auth.dropSessionQuery,
}));

const noUsername = {
  id: "u1",
  name: "Ada Obi",
  email: "ada@example.com",
  emailVerified: true,
  username: null,
  image: null,
};

/** Taken names and reserved words, as the service would refuse them. */
function checkUsername(input: unknown) {
  const { username } = input as { username: string };
  if (username === "admin") return { available: false, reason: "That name is reserved" };
  if (username === "adaobi") return { available: false, reason: "That name is taken" };
  return { available: true };
}

function render(service: Record<string, (input: unknown) => unknown> = {}) {
  return renderApp({
    account: { user: noUsername },
    entries: ["/choose-username"],
    service: {
      "profile.suggestUsername": () => ({ username: "ada_obi" }),
      "profile.checkUsername": checkUsername,
      "settings.interests": () => ({ all: ["Fantasy"], selected: [] }),
      ...service,
    },
  });
}

const field = () => screen.getByLabelText("Username");
const type = (value: string) => fireEvent.change(field(), { target: { value } });
const continueButton = () => screen.getByRole("button", { name: "Continue" });

beforeEach(() => auth.dropSessionQuery.mockClear());
afterEach(() => toast.dismiss());

describe("choose a username", () => {
  it("fills in the suggestion, focused, and checks it", async () => {
    const { service } = await render();
    await waitFor(() => expect(field()).toHaveValue("ada_obi"));
    expect(field()).toHaveFocus();
    await waitFor(() => expect(continueButton()).toBeEnabled());
    expect(screen.getByRole("img", { name: "Available" })).toBeInTheDocument();
    expect(service.callsOf("profile.checkUsername")).toEqual([{ username: "ada_obi" }]);
  });

  it("keeps only letters, digits and underscores, lower-cased; short names are not checked", async () => {
    const { service } = await render();
    await waitFor(() => expect(field()).toHaveValue("ada_obi"));
    type("Ke Mi!");
    expect(field()).toHaveValue("kemi");
    type("Ok");
    expect(field()).toHaveValue("ok");
    expect(continueButton()).toBeDisabled();
    expect(screen.queryByRole("img", { name: /Available|Not available/ })).toBeNull();
    await act(() => new Promise((resolve) => setTimeout(resolve, 30)));
    expect(service.callsOf("profile.checkUsername")).not.toContainEqual({ username: "ok" });
  });

  it("the suggestion no longer overwrites the field once it was edited", async () => {
    let answer: (value: { username: string }) => void = () => undefined;
    await render({
      "profile.suggestUsername": () =>
        new Promise((resolve) => {
          answer = resolve;
        }),
    });
    expect(field()).toHaveAttribute("placeholder", "");
    type("kemi");
    act(() => answer({ username: "ada_obi" }));
    expect(await screen.findByRole("button", { name: "Use @ada_obi" })).toBeInTheDocument();
    expect(field()).toHaveValue("kemi");
    expect(field()).toHaveAttribute("placeholder", "yourname");

    fireEvent.click(screen.getByRole("button", { name: "Use @ada_obi" }));
    expect(field()).toHaveValue("ada_obi");
    expect(screen.queryByRole("button", { name: "Use @ada_obi" })).toBeNull();
  });

  it.each([
    ["admin", "That name is reserved"],
    ["AdaObi", "That name is taken"],
  ])("%s is refused with the service's reason and a cross", async (typed, reason) => {
    await render();
    await waitFor(() => expect(field()).toHaveValue("ada_obi"));
    type(typed);
    expect(await screen.findByText(reason)).toBeInTheDocument();
    expect(screen.getByRole("img", { name: "Not available" })).toBeInTheDocument();
    expect(document.querySelector("[data-slot='handle-row']")).toHaveAttribute(
      "data-state",
      "unavailable",
    );
    expect(continueButton()).toBeDisabled();
  });

  it("every distinct candidate is one cached read", async () => {
    const { service } = await render();
    await waitFor(() => expect(continueButton()).toBeEnabled());
    type("kemi");
    await waitFor(() => expect(continueButton()).toBeEnabled());
    type("ada_obi");
    await waitFor(() => expect(continueButton()).toBeEnabled());
    expect(service.callsOf("profile.checkUsername")).toEqual([
      { username: "ada_obi" },
      { username: "kemi" },
    ]);
  });

  it("saves with Enter, drops the cached session and goes on to the interests step", async () => {
    const { router, service, guards } = await render({
      "profile.setUsername": () => {
        guards.account.user = { ...noUsername, username: "ada_obi" };
        return null;
      },
    });
    await waitFor(() => expect(continueButton()).toBeEnabled());
    fireEvent.submit(field());
    await settledAt(router, "/interests-onboarding");
    expect(service.callsOf("profile.setUsername")).toEqual([{ username: "ada_obi" }]);
    expect(auth.dropSessionQuery).toHaveBeenCalledTimes(1);
  });

  it.each([
    {
      failure: "a name taken since it was checked",
      answer: () => {
        throw new ServiceFailure(409, "Username already taken", "CONFLICT");
      },
      text: "Could not save that username. Someone has just taken that username. Try another one.",
    },
    {
      failure: "a failure of the service",
      answer: () => {
        throw new ServiceFailure(500, "sqlite: database is locked");
      },
      text: "Could not save that username. Something went wrong on our side. Try again in a moment.",
    },
  ])("$failure: says so in its own words under the field and stays", async ({ answer, text }) => {
    const { router } = await render({ "profile.setUsername": answer });
    await waitFor(() => expect(continueButton()).toBeEnabled());
    fireEvent.click(continueButton());
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryByText(/Username already taken|sqlite/)).toBeNull();
    expect(router.state.location.pathname).toBe("/choose-username");
    expect(auth.dropSessionQuery).not.toHaveBeenCalled();
    expect(continueButton()).toBeEnabled();
  });

  it("Continue waits for a stale cached answer to be asked again", async () => {
    let available = true;
    let answer: () => void = () => undefined;
    const { queryClient, service } = await render({
      "profile.checkUsername": () =>
        new Promise((resolve) => {
          answer = () => resolve({ available });
        }),
    });
    await waitFor(() => expect(field()).toHaveValue("ada_obi"));
    act(() => answer());
    await waitFor(() => expect(continueButton()).toBeEnabled());

    // The cached answer goes stale (the name was taken meanwhile); coming back to it asks again.
    type("ada_ob");
    await act(() => queryClient.invalidateQueries({ refetchType: "none" }));
    available = false;
    type("ada_obi");
    await waitFor(() => expect(service.callsOf("profile.checkUsername")).toHaveLength(3));
    expect(continueButton()).toBeDisabled();
    act(() => answer());
    await waitFor(() =>
      expect(screen.getByRole("img", { name: "Not available" })).toBeInTheDocument(),
    );
    expect(continueButton()).toBeDisabled();
  });
});
