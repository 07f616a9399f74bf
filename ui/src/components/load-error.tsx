import { TriangleAlert, WifiOff } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useOffline } from "@/lib/connectivity";

export interface LoadErrorProps {
  /** A short noun phrase naming what failed to load, already translated ("this book"). */
  what: string;
  /** Fetches the failed read again. */
  onRetry(): void;
  /** Fill the available height instead of sizing to the content. */
  fill?: boolean;
}

/**
 * Shown in place of content that did not load. Offline it only says so (the read resumes by
 * itself when the network is back); otherwise it offers Retry.
 */
export function LoadError({ what, onRetry, fill = false }: LoadErrorProps) {
  const { t } = useTranslation();
  const offline = useOffline();
  const Icon = offline ? WifiOff : TriangleAlert;
  return (
    <div
      role="alert"
      data-slot="load-error"
      className={`flex flex-col items-center justify-center gap-3 px-6 py-10 text-center ${
        fill ? "h-full min-h-0 flex-1" : ""
      }`}
    >
      <Icon aria-hidden="true" className="size-8 text-muted-foreground" />
      <h2 className="text-base font-semibold">
        {offline ? t("errors.offlineTitle") : t("errors.loadTitle")}
      </h2>
      <p className="max-w-sm text-sm text-muted-foreground">
        {offline ? t("web:loadError.offline", { what }) : t("web:loadError.failed", { what })}
      </p>
      {!offline && (
        <button
          type="button"
          onClick={onRetry}
          className="mt-1 rounded-md border border-border bg-secondary px-4 py-2 text-sm font-medium text-secondary-foreground outline-none hover:bg-accent focus-visible:ring-2 focus-visible:ring-ring"
        >
          {t("common.retry")}
        </button>
      )}
    </div>
  );
}
