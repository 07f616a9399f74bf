import { WifiOff } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useOffline } from "@/lib/connectivity";

/**
 * A one-line strip above the page while the client is offline; nothing otherwise. Belongs at
 * the top of the signed-in layout's content column.
 */
export function OfflineBanner() {
  const { t } = useTranslation();
  const offline = useOffline();
  if (!offline) return null;
  return (
    <div
      role="status"
      data-slot="offline-banner"
      className="flex shrink-0 items-center gap-2 border-b border-border bg-muted px-4 py-1.5 text-sm text-muted-foreground"
    >
      <WifiOff aria-hidden="true" className="size-4 shrink-0" />
      <span className="truncate">{t("web:offline.banner")}</span>
    </div>
  );
}
