import { createRouter, type RouterHistory } from "@tanstack/react-router";
import { LoaderCircle } from "lucide-react";
import { PersistedQueryProvider } from "@/lib/query";
import type { RouterContext } from "./router-context";
import { routeTree } from "./routeTree.gen";

/** Shown while a route's guard or loader runs. */
function PendingView() {
  return (
    <div className="flex justify-center pt-16" aria-busy="true">
      <LoaderCircle aria-hidden="true" className="size-6 animate-spin opacity-60" />
    </div>
  );
}

/** The application's router; `history` defaults to the browser's. */
export function createAppRouter(context: RouterContext, history?: RouterHistory) {
  return createRouter({
    routeTree,
    context,
    ...(history ? { history } : {}),
    defaultPreload: "intent",
    scrollRestoration: true,
    defaultPendingComponent: PendingView,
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
