import { createRouter, type RouterHistory } from "@tanstack/react-router";
import { NotFoundView } from "@/components/not-found";
import { PendingView } from "@/components/pending-view";
import { ScreenErrorView } from "@/components/screen-error";
import { MAIN_SCROLL_ID } from "@/features/shell/main-scroll";
import { parseSearchText, stringifySearchRecord } from "@/features/shell/search";
import { PersistedQueryProvider } from "@/lib/query";
import type { RouterContext } from "./router-context";
import { routeTree } from "./routeTree.gen";

/** The application's router; `history` defaults to the browser's. */
export function createAppRouter(context: RouterContext, history?: RouterHistory) {
  return createRouter({
    routeTree,
    context,
    ...(history ? { history } : {}),
    defaultPreload: "intent",
    // The main scroll area's position is kept per history entry; a new entry starts at the top.
    scrollRestoration: true,
    scrollToTopSelectors: [`#${MAIN_SCROLL_ID}`],
    defaultPendingComponent: PendingView,
    defaultNotFoundComponent: NotFoundView,
    defaultErrorComponent: ScreenErrorView,
    // Search values stay text until a route's validator reads them (an id "123" stays "123").
    parseSearch: parseSearchText,
    stringifySearch: stringifySearchRecord,
    // A route's search record holds only what its validator keeps.
    search: { strict: true },
    // The query cache restored from the device before views read it, and saved on every change.
    // biome-ignore lint/correctness/noComponentHookFactories: made once per router, around this router's query cache
    Wrap: ({ children }) => (
      <PersistedQueryProvider client={context.queryClient}>{children}</PersistedQueryProvider>
    ),
  });
}

declare module "@tanstack/react-router" {
  interface Register {
    router: ReturnType<typeof createAppRouter>;
  }
}
