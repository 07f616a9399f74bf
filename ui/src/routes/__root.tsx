import { createRootRouteWithContext, Outlet, useRouter } from "@tanstack/react-router";
import { Toaster } from "sonner";
import { TitleBar } from "@/components/title-bar";
import { DocumentMeta } from "@/features/shell/document-meta";
import { isDesktop } from "@/lib/desktop";
import { useHistoryShortcuts } from "@/lib/history-shortcuts";
import { noticePosition, useLanguage } from "@/lib/i18n";
import { useTheme } from "@/lib/theme";
import type { RouterContext } from "../router-context";

export const Route = createRootRouteWithContext<RouterContext>()({
  component: RootLayout,
});

function RootLayout() {
  const router = useRouter();
  const desktop = isDesktop();
  const { dir } = useLanguage();
  // From here on the theme follows the system setting and changes made in other pages.
  const { resolved } = useTheme();
  useHistoryShortcuts(router.history, desktop);
  return (
    <div className="flex h-full flex-col" dir={dir}>
      <DocumentMeta />
      {desktop && <TitleBar />}
      <div className="h-[calc(100dvh-var(--title-bar-height))] min-h-0 overflow-hidden">
        <Outlet />
      </div>
      <Toaster position={noticePosition(dir)} dir={dir} theme={resolved} richColors closeButton />
    </div>
  );
}
