import { type ErrorComponentProps, Link, useRouter } from "@tanstack/react-router";
import { TriangleAlert } from "lucide-react";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { isChunkLoadError, page } from "@/lib/chunk-errors";
import { reportError } from "@/lib/report-error";
import { primaryButton, secondaryButton } from "./buttons";

const reported = new WeakSet<object>();
const reportedValues = new Set<unknown>();

/** Reports an error shown by the view once, however often the view renders or mounts. */
export function reportOnce(error: unknown, report: (error: unknown) => void = reportError): void {
  if (typeof error === "object" && error !== null) {
    if (reported.has(error)) return;
    reported.add(error);
  } else {
    if (reportedValues.has(error)) return;
    reportedValues.add(error);
  }
  report(error);
}

/**
 * A guard, loader or screen failed. When the screen's code itself could not be loaded (a chunk
 * missing, corrupt or from another version), retrying in place cannot help: the view offers to
 * reload the page instead.
 */
export function ScreenErrorView({ error, reset }: ErrorComponentProps) {
  const { t } = useTranslation();
  const router = useRouter();
  useEffect(() => {
    reportOnce(error);
  }, [error]);
  const chunkFailed = isChunkLoadError(error);
  const retry = () => {
    reset();
    void router.invalidate();
  };
  return (
    <div
      data-slot="screen-error"
      role="alert"
      className="mx-auto flex max-w-md flex-col items-center gap-3 px-6 py-16 text-center"
    >
      <TriangleAlert aria-hidden="true" className="size-10 text-warning" strokeWidth={1.5} />
      <h1 className="text-xl font-semibold">{t("web:routeError.title")}</h1>
      <p className="text-sm text-muted-foreground">
        {t(chunkFailed ? "web:routeError.chunkBody" : "web:routeError.body")}
      </p>
      <div className="mt-2 flex gap-2">
        {chunkFailed ? (
          <button type="button" className={primaryButton} onClick={() => page.reload()}>
            {t("web:routeError.reload")}
          </button>
        ) : (
          <button type="button" className={primaryButton} onClick={retry}>
            {t("common.retry")}
          </button>
        )}
        <Link to="/" className={secondaryButton}>
          {t("account.goHome")}
        </Link>
      </div>
    </div>
  );
}
