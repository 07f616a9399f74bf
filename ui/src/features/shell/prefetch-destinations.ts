import { type AnyRouter, useRouter } from "@tanstack/react-router";
import { useEffect } from "react";

/**
 * Fetches the code of each destination's screen (not its data) once the current screen has
 * painted, so following a link never waits for its chunk. A chunk that fails here is not an
 * error yet: the navigation that needs it loads it again and shows what goes wrong.
 */
export function prefetchScreens(router: AnyRouter, paths: readonly string[]): void {
  const routes = router.routesByPath as Record<string, Parameters<AnyRouter["loadRouteChunk"]>[0]>;
  for (const path of paths) {
    const route = routes[path];
    if (!route) continue;
    try {
      void Promise.resolve(router.loadRouteChunk(route)).catch(() => {});
    } catch {
      // As above: the navigation itself will try again.
    }
  }
}

/** Runs `prefetchScreens` after the next paint; `paths` must keep its identity between renders. */
export function usePrefetchScreens(paths: readonly string[]): void {
  const router = useRouter();
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // The frame callback runs before the next paint; the timeout after it.
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => prefetchScreens(router, paths), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [router, paths]);
}
