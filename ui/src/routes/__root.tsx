import { createRootRouteWithContext, Outlet, useRouter } from "@tanstack/react-router";
import { useEffect } from "react";
import { TitleBar } from "@/components/title-bar";
import { isDesktop } from "@/lib/desktop";
import { useHistoryShortcuts } from "@/lib/history-shortcuts";
import { startTheme } from "@/lib/theme";
import type { RouterContext } from "../router-context";

export const Route = createRootRouteWithContext<RouterContext>()({
  component: RootLayout,
});

function RootLayout() {
  const router = useRouter();
  const desktop = isDesktop();
  useHistoryShortcuts(router.history, desktop);
  // From here on the theme follows the system setting and changes made in other pages.
  useEffect(() => {
    startTheme();
  }, []);
  return (
    <div className="flex h-full flex-col">
      {desktop && <TitleBar />}
      <div className="h-[calc(100dvh-var(--title-bar-height))] min-h-0 overflow-hidden">
        <Outlet />
      </div>
    </div>
  );
}
