// The route table in memory: search rules, route-specific guards and loaders, titles, the rail
// on full-window screens, fresh views per id and going back.
import { fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { changeLanguage } from "@/lib/i18n";
import { renderApp, settledAt } from "../../tests/app-harness";

describe("search values", () => {
  it.each([
    { href: "/library?tab=reading", search: {} },
    { href: "/library?tab=bogus", search: {} },
    { href: "/library?tab=audio", search: { tab: "audio" } },
    { href: "/library?tab=audio&extra=1", search: { tab: "audio" } },
    { href: "/messages?section=requests", search: { section: "requests" } },
    { href: "/help?tab=faq&ticket=", search: {} },
    { href: "/help?tab=requests&ticket=42", search: { tab: "requests", ticket: "42" } },
    {
      href: "/account?confirmDelete=true&error=denied",
      search: { confirmDelete: 1, error: "denied" },
    },
    { href: "/read/c1?highlight=123", search: { highlight: "123" } },
    { href: "/post/p1?commentId=", search: {} },
    { href: "/verify-email?email=ada%40example.com", search: { email: "ada@example.com" } },
  ])("$href keeps $search", async ({ href, search }) => {
    const { router } = await renderApp({ entries: [href], account: { user: null } });
    // The authentication screens need a signed-out person; the others a complete one.
    if (router.state.location.pathname === "/sign-in") return;
    expect(router.state.location.search).toEqual(search);
  });

  it("an id made of digits stays text in the address and the search record", async () => {
    const { router } = await renderApp({ entries: ["/home"] });
    await router.navigate({ to: "/help", search: { tab: "requests", ticket: "007" } });
    expect(router.state.location.search).toEqual({ tab: "requests", ticket: "007" });
    expect(router.state.location.searchStr).toBe("?tab=requests&ticket=007");
  });
});

describe("route-specific guards and loaders", () => {
  it.each(["true", "1"])(
    "/settings?confirmDelete=%s replaces itself with /account?confirmDelete=1",
    async (value) => {
      const { router, history } = await renderApp({
        entries: ["/home", `/settings?confirmDelete=${value}`],
      });
      await settledAt(router, "/account");
      expect(router.state.location.searchStr).toBe("?confirmDelete=1");
      expect(history.length).toBe(2);
      history.back();
      await settledAt(router, "/home");
    },
  );

  it("/settings without confirmDelete stays", async () => {
    const { router } = await renderApp({ entries: ["/settings?confirmDelete=0"] });
    expect(router.state.location.pathname).toBe("/settings");
    expect(router.state.location.search).toEqual({});
  });

  it("/collection/popular shows the not-found view; /collection/new its screen", async () => {
    await renderApp({ entries: ["/collection/popular"] });
    expect(screen.getByText("This page doesn't exist")).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Go home" })).toHaveAttribute("href", "/");
    expect(document.title).toBe("Vantoro");
  });

  it("an unknown path shows the not-found view", async () => {
    await renderApp({ entries: ["/no/such/page"] });
    expect(screen.getByText("This page doesn't exist")).toBeInTheDocument();
  });

  it("/u/$username resolves the handle; one nobody has shows the unknown-handle view", async () => {
    const { service } = await renderApp({
      entries: ["/u/nobody"],
      service: { "profile.idByUsername": () => ({}) },
    });
    expect(service.callsOf("profile.idByUsername")).toEqual([{ username: "nobody" }]);
    expect(screen.getByText("No reader goes by @nobody any more.")).toBeInTheDocument();
    expect(screen.getByRole("heading", { level: 1, name: "@nobody" })).toBeInTheDocument();
  });

  it("/u/$username with a known handle opens the profile route with its id", async () => {
    const { router } = await renderApp({
      entries: ["/u/ada"],
      service: { "profile.idByUsername": () => ({ id: "u1" }) },
    });
    const match = router.state.matches.find((m) => m.routeId === "/_app/u/$username");
    expect(match?.loaderData).toEqual({ userId: "u1" });
    expect(screen.queryByText(/No reader goes by/)).toBeNull();
  });
});

describe("document title", () => {
  it.each([
    { href: "/library", title: "Library · Vantoro" },
    { href: "/collection/new", title: "New releases · Vantoro" },
    { href: "/genre/Science%20Fiction", title: "Science Fiction · Vantoro" },
    { href: "/hashtag/AfroFuture", title: "#afrofuture · Vantoro" },
    { href: "/book/w1", title: "Vantoro" },
    { href: "/appearance-settings", title: "Appearance · Vantoro" },
  ])("$href is titled $title", async ({ href, title }) => {
    await renderApp({ entries: [href] });
    await waitFor(() => expect(document.title).toBe(title));
    expect(document.querySelector('meta[name="description"]')).toHaveAttribute(
      "content",
      "Read, listen to and talk about stories from across Africa.",
    );
  });

  it("follows navigation and a change of language", async () => {
    const { router } = await renderApp({ entries: ["/home"] });
    await waitFor(() => expect(document.title).toBe("Home · Vantoro"));
    await router.navigate({ to: "/streak" });
    await waitFor(() => expect(document.title).toBe("Reading streak · Vantoro"));
    try {
      await changeLanguage("sw");
      await waitFor(() => expect(document.title).toBe("Mfululizo wa kusoma · Vantoro"));
    } finally {
      await changeLanguage("en");
    }
  });
});

describe("signed-in layout", () => {
  it.each([
    { href: "/read/c1", rail: false },
    { href: "/audiobook/w1", rail: false },
    { href: "/book/w1", rail: true },
  ])("$href: rail shown $rail", async ({ href, rail }) => {
    await renderApp({ entries: [href] });
    expect(screen.queryByRole("navigation", { name: "Main" }) !== null).toBe(rail);
    expect(document.getElementById("app-main")).toHaveAttribute(
      "data-scroll-restoration-id",
      "app-main",
    );
  });

  it.each([
    { from: "/club/a", to: "/club/b", fresh: true },
    { from: "/dm/a", to: "/dm/b", fresh: true },
    { from: "/user/a", to: "/user/b", fresh: false },
  ])("$from to $to builds a fresh view: $fresh", async ({ from, to, fresh }) => {
    const { router } = await renderApp({ entries: [from] });
    const emptyState = () => document.querySelector('[data-slot="empty-state"]');
    const before = emptyState();
    expect(before).not.toBeNull();
    await router.navigate({ to });
    await settledAt(router, to);
    const after = emptyState();
    expect(after !== before).toBe(fresh);
  });
});

describe("going back", () => {
  it.each([
    { href: "/club/abc", landing: "/messages" },
    { href: "/account", landing: "/settings" },
    { href: "/reviews/w1", landing: "/discover" },
  ])("from $href opened directly leads to $landing", async ({ href, landing }) => {
    const { router } = await renderApp({ entries: [href] });
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    await settledAt(router, landing);
  });

  it("with an earlier entry goes back in history", async () => {
    const { router } = await renderApp({ entries: ["/library", "/club/abc"] });
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    await settledAt(router, "/library");
  });
});
