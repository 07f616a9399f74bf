// A screen whose code cannot be loaded, through the router's own lazy route components: the
// screen error view shows, and offers a reload instead of a retry that would fail again.
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  lazyRouteComponent,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { fireEvent, render, screen } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  isChunkLoadError,
  PRELOAD_ERROR_EVENT,
  page,
  watchChunkFailures,
} from "@/lib/chunk-errors";
import { i18n } from "@/lib/i18n";
import { ScreenErrorView } from "./screen-error";

const reported = vi.hoisted(() => [] as unknown[]);
vi.mock("@/lib/report-error", () => ({ reportError: (error: unknown) => reported.push(error) }));

type Importer = () => Promise<{ component: () => React.JSX.Element }>;

/** A one-screen app whose screen at /book is loaded by `importer`, as a split route is. */
function renderScreen(importer: Importer) {
  const root = createRootRoute({ component: Outlet });
  const book = createRoute({
    getParentRoute: () => root,
    path: "/book",
    component: lazyRouteComponent(importer, "component"),
  });
  const router = createRouter({
    routeTree: root.addChildren([book]),
    history: createMemoryHistory({ initialEntries: ["/book"] }),
    defaultErrorComponent: ScreenErrorView,
  });
  render(
    <I18nextProvider i18n={i18n}>
      <RouterProvider router={router} />
    </I18nextProvider>,
  );
  return router;
}

/** Loads a chunk the way the build's loader does: a failure is announced on `window` first. */
function viaBuildLoader(load: () => Promise<never>): Importer {
  return () =>
    load().catch((error: unknown) => {
      const event = Object.assign(new Event(PRELOAD_ERROR_EVENT, { cancelable: true }), {
        payload: error,
      });
      window.dispatchEvent(event);
      throw error;
    });
}

const missing = () =>
  new TypeError("Failed to fetch dynamically imported module: app://localhost/assets/book-Dx1.js");

let unwatch: () => void = () => {};
let reload = vi.spyOn(page, "reload");
beforeEach(() => {
  reported.length = 0;
  window.sessionStorage.clear();
  unwatch = watchChunkFailures(window);
  reload = vi.spyOn(page, "reload").mockImplementation(() => {});
});
afterEach(() => {
  unwatch();
  reload.mockRestore();
});

describe("a screen whose chunk fails to load", () => {
  it.each([
    // The router reloads once by itself for a missing file; this is the load after that.
    ["missing after the router's own reload", missing, true],
    // Served but not JavaScript that parses, or linked against another version's chunks.
    ["corrupt", () => new SyntaxError("Unexpected token '<'"), false],
    [
      "from another version",
      () =>
        new SyntaxError(
          "The requested module './index-B5g.js' does not provide an export named 'Q'",
        ),
      false,
    ],
  ])("%s: shows the error view with Reload, reported once", async (_, failure, routerReloaded) => {
    const error = failure();
    if (routerReloaded) {
      window.sessionStorage.setItem(`tanstack_router_reload:${error.message}`, "1");
    }
    renderScreen(viaBuildLoader(() => Promise.reject(error)));

    expect(await screen.findByRole("alert")).toHaveTextContent("Something went wrong");
    expect(screen.getByRole("alert")).toHaveTextContent("Part of Vantoro didn't load");
    expect(screen.queryByRole("button", { name: "Retry" })).toBeNull();
    expect(screen.getByRole("link", { name: "Go home" })).toHaveAttribute("href", "/");
    fireEvent.click(screen.getByRole("button", { name: "Reload" }));
    expect(reload).toHaveBeenCalledTimes(1);
    expect(reported).toEqual([error]);
  });

  it("a screen's own fault still offers Retry, not a reload", async () => {
    const error = new SyntaxError("Unexpected token in JSON at position 0");
    renderScreen(() =>
      Promise.resolve({
        component: () => {
          throw error;
        },
      }),
    );
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "This page ran into a problem. Try again, or go back home.",
    );
    expect(screen.getByRole("button", { name: "Retry" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Reload" })).toBeNull();
    expect(reload).not.toHaveBeenCalled();
  });
});

describe("chunk failures", () => {
  it.each([
    ["Chromium, missing file", missing(), true],
    [
      "Firefox",
      new TypeError("error loading dynamically imported module: app://localhost/assets/a.js"),
      true,
    ],
    ["WebKit", new TypeError("Importing a module script failed."), true],
    ["a chunk's style sheet", new Error("Unable to preload CSS for /assets/a.css"), true],
    ["a syntax error nobody announced", new SyntaxError("Unexpected token '<'"), false],
    ["a failed request", new TypeError("Failed to fetch"), false],
    ["not an error", "Failed to fetch dynamically imported module", false],
    ["nothing", null, false],
  ])("%s: %s", (_, error, expected) => {
    expect(isChunkLoadError(error)).toBe(expected);
  });

  it("counts what the build's loader announces, and stops once unwatched", () => {
    const announced = new SyntaxError("Unexpected end of input");
    const later = new SyntaxError("Unexpected end of input");
    const announce = (payload: unknown) =>
      window.dispatchEvent(Object.assign(new Event(PRELOAD_ERROR_EVENT), { payload }));
    announce(announced);
    unwatch();
    announce(later);
    expect(isChunkLoadError(announced)).toBe(true);
    expect(isChunkLoadError(later)).toBe(false);
  });
});
