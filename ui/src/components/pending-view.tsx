import { LoaderCircle } from "lucide-react";
import { useTranslation } from "react-i18next";

/** Shown while a route's guard or loader runs: a small spinner near the top of the content. */
export function PendingView() {
  const { t } = useTranslation();
  return (
    <div className="flex justify-center pt-16" role="status" aria-label={t("common.loading")}>
      <LoaderCircle aria-hidden="true" className="size-6 animate-spin opacity-60" />
    </div>
  );
}
