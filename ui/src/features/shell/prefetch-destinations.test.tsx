import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  lazyRouteComponent,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { usePrefetchScreens } from "./prefetch-destinations";

const DESTINATIONS = ["/discover", "/library", "/nowhere"] as const;

function Rail() {
  usePrefetchScreens(DESTINATIONS);
  return <p>rail</p>;
}

/** An app on /home whose other screens are split chunks loaded by the given importers. */
function renderApp(
  importers: Record<string, () => Promise<{ component: () => React.JSX.Element | null }>>,
) {
  const root = createRootRoute({
    component: () => (
      <>
        <Rail />
        <Outlet />
      </>
    ),
  });
  const screens = ["/home", "/discover", "/library", "/profile"].map((path) =>
    createRoute({
      getParentRoute: () => root,
      path,
      component: importers[path]
        ? lazyRouteComponent(importers[path], "component")
        : () => <p>{path}</p>,
    }),
  );
  const router = createRouter({
    routeTree: root.addChildren(screens),
    history: createMemoryHistory({ initialEntries: ["/home"] }),
  });
  render(<RouterProvider router={router} />);
  return router;
}

const chunk = () => vi.fn(() => Promise.resolve({ component: () => null }));

describe("prefetching the rail's destinations", () => {
  it("fetches the screens the rail links to after the first paint, and no others", async () => {
    const discover = chunk();
    const library = chunk();
    const profile = chunk();
    renderApp({ "/discover": discover, "/library": library, "/profile": profile });
    await screen.findByText("rail");
    await waitFor(() => expect(library).toHaveBeenCalledTimes(1));
    expect(discover).toHaveBeenCalledTimes(1);
    expect(profile).not.toHaveBeenCalled();
  });

  it("a chunk that fails to prefetch leaves the page as it is and is fetched again on navigation", async () => {
    const unhandled = vi.fn();
    process.on("unhandledRejection", unhandled);
    try {
      let attempts = 0;
      const discover = vi.fn(() => {
        attempts += 1;
        return attempts === 1
          ? Promise.reject(new TypeError("Failed to fetch dynamically imported module: x.js"))
          : Promise.resolve({ component: () => <p>discover screen</p> });
      });
      const router = renderApp({ "/discover": discover });
      await waitFor(() => expect(discover).toHaveBeenCalledTimes(1));
      expect(screen.getByText("/home")).toBeInTheDocument();
      await router.navigate({ to: "/discover" });
      expect(await screen.findByText("discover screen")).toBeInTheDocument();
      expect(discover).toHaveBeenCalledTimes(2);
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      process.off("unhandledRejection", unhandled);
    }
  });
});
