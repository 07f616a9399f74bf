import { Link } from "@tanstack/react-router";
import { Hourglass } from "lucide-react";
import { useTranslation } from "react-i18next";
import { useRouteTitle } from "@/features/shell/route-meta";
import { secondaryButton } from "./buttons";
import { EmptyState } from "./empty-state";
import { PageHeader } from "./page-header";

/** A signed-in screen that this version of the app does not have yet. */
export function ComingLaterScreen() {
  const { t } = useTranslation();
  const title = useRouteTitle() ?? t("web:meta.title");
  return (
    <>
      <PageHeader title={title} />
      <EmptyState
        icon={Hourglass}
        title={t("web:comingLater.title")}
        body={t("web:comingLater.body")}
      />
    </>
  );
}

/** The same outside the signed-in layout, where there is no rail: with a way home. */
export function ComingLaterPage() {
  const { t } = useTranslation();
  const title = useRouteTitle();
  return (
    <div className="flex h-full flex-col overflow-y-auto">
      {title && <h1 className="sr-only">{title}</h1>}
      <EmptyState
        icon={Hourglass}
        title={t("web:comingLater.title")}
        body={t("web:comingLater.body")}
        action={
          <Link to="/" className={secondaryButton}>
            {t("account.goHome")}
          </Link>
        }
      />
    </div>
  );
}
