import { Link } from "@tanstack/react-router";
import { Compass } from "lucide-react";
import { useTranslation } from "react-i18next";
import { primaryButton } from "./buttons";

/** Unknown paths and routes that declare "not found". */
export function NotFoundView() {
  const { t } = useTranslation();
  return (
    <div data-slot="not-found" className="flex flex-col">
      <div
        aria-hidden="true"
        className="h-14 bg-muted"
        style={{
          backgroundImage:
            "repeating-linear-gradient(135deg, var(--border) 0 2px, transparent 2px 14px)",
        }}
      />
      <div className="mx-auto flex max-w-md flex-col items-center gap-3 px-6 py-14 text-center">
        <Compass aria-hidden="true" className="size-10 text-muted-foreground" strokeWidth={1.5} />
        <h1 className="text-xl font-semibold">{t("web:notFound.title")}</h1>
        <p className="text-sm text-muted-foreground">{t("web:notFound.body")}</p>
        <Link to="/" className={`${primaryButton} mt-2`}>
          {t("account.goHome")}
        </Link>
      </div>
    </div>
  );
}
