import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderApp, settledAt } from "../../../tests/app-harness";
import { RAIL_PREFERENCE_KEY } from "./rail-preference";

/** The text a reader hears: without the parts hidden from assistive technology. */
function visibleText(element: Element): string {
  const copy = element.cloneNode(true) as Element;
  for (const hidden of Array.from(copy.querySelectorAll("[aria-hidden='true']"))) hidden.remove();
  return copy.textContent ?? "";
}

const rail = () => screen.getByRole("navigation", { name: "Main" });
const railWidth = () => rail().style.width;

function resizeWindow(width: number) {
  act(() => {
    Object.defineProperty(window, "innerWidth", { value: width, configurable: true });
    window.dispatchEvent(new Event("resize"));
  });
}

beforeEach(() => {
  window.localStorage.removeItem(RAIL_PREFERENCE_KEY);
  resizeWindow(1280);
});
afterEach(() => {
  toast.dismiss();
  vi.restoreAllMocks();
  vi.useRealTimers();
  Reflect.deleteProperty(navigator, "share");
});

describe("expanded or collapsed", () => {
  it("without a preference follows the window width live", async () => {
    resizeWindow(1000);
    await renderApp();
    expect(railWidth()).toBe("72px");
    resizeWindow(1200);
    expect(railWidth()).toBe("232px");
    resizeWindow(1099);
    expect(railWidth()).toBe("72px");
  });

  it("collapsed by the person at 1200 pixels, it stays collapsed after a restart", async () => {
    resizeWindow(1200);
    const first = await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    expect(railWidth()).toBe("72px");
    expect(window.localStorage.getItem(RAIL_PREFERENCE_KEY)).toBe("0");
    first.view.unmount();

    await renderApp();
    expect(railWidth()).toBe("72px");
    resizeWindow(1400);
    expect(railWidth()).toBe("72px");
    expect(screen.getByRole("button", { name: "Expand sidebar" })).toBeInTheDocument();
  });

  it.each([
    { keys: { ctrlKey: true }, toggles: true },
    { keys: { metaKey: true }, toggles: true },
    { keys: { ctrlKey: true, shiftKey: true }, toggles: false },
    { keys: { ctrlKey: true, altKey: true }, toggles: false },
    { keys: {}, toggles: false },
  ])("B with $keys toggles: $toggles", async ({ keys, toggles }) => {
    await renderApp();
    const event = new KeyboardEvent("keydown", { key: "b", cancelable: true, ...keys });
    act(() => {
      window.dispatchEvent(event);
    });
    expect(railWidth()).toBe(toggles ? "72px" : "232px");
    expect(event.defaultPrevented).toBe(toggles);
  });

  it("a storage failure does not stop the toggle", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    expect(railWidth()).toBe("72px");
  });

  it("collapsed, items are named by their label and carry it as a tooltip", async () => {
    window.localStorage.setItem(RAIL_PREFERENCE_KEY, "0");
    await renderApp();
    const library = screen.getByRole("link", { name: "Library" });
    expect(library).toHaveAttribute("title", "Library");
    expect(within(library).queryByText("Library")).toBeNull();
    expect(screen.getByRole("link", { name: "Ada Obi" })).toHaveAttribute("title", "Ada Obi");
  });
});

describe("items", () => {
  it("lists the tabs, the personal items and the muted links in order", async () => {
    await renderApp();
    const names = Array.from(rail().querySelectorAll("a, button")).map(
      (element) => element.getAttribute("aria-label") ?? visibleText(element),
    );
    expect(names).toEqual([
      "Ada Obi",
      "Home",
      "Discover",
      "Library",
      "Messages",
      "Profile",
      "Bookmarked posts",
      "Invite friends",
      "Settings",
      "Help & support",
      "Privacy Policy",
      "Terms and Conditions",
      "About Vantoro",
      "Collapse sidebar",
    ]);
  });

  it('names the reader "Reader" when the session has no name', async () => {
    await renderApp({ liveUser: { ...completeUserWithoutName() } });
    expect(screen.getByRole("link", { name: "Reader" })).toHaveAttribute("href", "/profile");
  });

  it.each([
    { href: "/club/abc", active: "Messages" },
    { href: "/u/ada", active: "Profile" },
    { href: "/account", active: "Settings" },
    { href: "/reading-settings", active: "Settings" },
    { href: "/collection/new", active: "Discover" },
    { href: "/help", active: "Help & support" },
    { href: "/bookmarks", active: "Bookmarked posts" },
  ])("on $href the active item is $active", async ({ href, active }) => {
    await renderApp({
      entries: [href],
      service: { "profile.idByUsername": () => ({ id: "u1" }) },
    });
    const current = within(rail())
      .getAllByRole("link")
      .filter((link) => link.getAttribute("aria-current") === "page");
    expect(current.map((link) => link.textContent)).toEqual([active]);
  });

  it("the legal links open the documents in the system browser", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const { router } = await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Privacy Policy" }));
    fireEvent.click(screen.getByRole("button", { name: "Terms and Conditions" }));
    expect(open.mock.calls.map((call) => call[0])).toEqual([
      "http://127.0.0.1:18787/legal/privacy",
      "http://127.0.0.1:18787/legal/terms",
    ]);
    expect(router.state.location.pathname).toBe("/home");
  });

  it("links move between screens", async () => {
    const { router } = await renderApp();
    fireEvent.click(screen.getByRole("link", { name: "Bookmarked posts" }));
    await settledAt(router, "/bookmarks");
  });
});

function completeUserWithoutName() {
  return { id: "u2", name: "", email: "x@example.com", emailVerified: true, username: "x" };
}

describe("unread badge", () => {
  it("shows the unread total on Messages, none at 0, and asks again every 30 s", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let count = 0;
    const { service } = await renderApp({
      service: { "messaging.unreadTotal": () => ({ count }) },
    });
    const messages = screen.getByRole("link", { name: /Messages/ });
    await waitFor(() => expect(service.callsOf("messaging.unreadTotal")).toEqual([{}]));
    expect(messages.querySelector('[data-slot="count-badge"]')).toBeNull();

    count = 4;
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    await waitFor(() =>
      expect(messages.querySelector('[data-slot="count-badge"]')).toHaveTextContent("4"),
    );
    expect(service.callsOf("messaging.unreadTotal")).toHaveLength(2);
  });

  it("collapsed, the badge sits on the icon at size 16", async () => {
    window.localStorage.setItem(RAIL_PREFERENCE_KEY, "0");
    await renderApp({ service: { "messaging.unreadTotal": () => ({ count: 12 }) } });
    const badge = await waitFor(() => {
      const found = screen
        .getByRole("link", { name: "Messages" })
        .querySelector<HTMLElement>('[data-slot="count-badge"]');
      expect(found).not.toBeNull();
      return found as HTMLElement;
    });
    expect(badge).toHaveTextContent("12");
    expect(badge.style.height).toBe("16px");
  });
});

describe("invite friends", () => {
  const text = "I'm reading on Vantoro — stories from across Africa. Come and find me here:";

  it("without a share sheet copies the text and address and says so", async () => {
    const writeText = vi.fn(async () => {});
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Invite friends" }));
    await waitFor(() => expect(writeText).toHaveBeenCalledWith(`${text} http://127.0.0.1:18787`));
    expect(await screen.findByText("Copied")).toBeInTheDocument();
  });

  it("with a share sheet shares; a share the person cancels shows nothing", async () => {
    const share = vi.fn(async () => {
      throw new DOMException("cancelled", "AbortError");
    });
    Object.defineProperty(navigator, "share", { value: share, configurable: true });
    await renderApp();
    fireEvent.click(screen.getByRole("button", { name: "Invite friends" }));
    await waitFor(() =>
      expect(share).toHaveBeenCalledWith({ text, url: "http://127.0.0.1:18787" }),
    );
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByText("Copied")).toBeNull();
  });
});

describe("the person at the top", () => {
  it("online, the live session's name and picture win over the admitted session's", async () => {
    await renderApp({
      liveUser: {
        id: "u1",
        name: "Ada N. Obi",
        email: "ada@example.com",
        emailVerified: true,
        username: "ada",
        image: "https://cdn.example/ada.png",
      },
    });
    const link = screen.getByRole("link", { name: /Ada N\. Obi/ });
    expect(link).toHaveAttribute("href", "/profile");
    expect(link.querySelector("img")).toHaveAttribute("src", "https://cdn.example/ada.png");
  });
});
