import { useLocation } from "@tanstack/react-router";
import { ArrowLeft } from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { isTabRootPath, isTopLevelPath } from "@/features/shell/sections";
import { iconButton } from "./buttons";
import { useGoBack } from "./go-back";

export interface PageHeaderProps {
  title: string;
  description?: string;
  actions?: ReactNode;
}

/**
 * The screen's header. On the root of one of the five tabs the title is for screen readers
 * only; elsewhere a sticky header with Back (except on top-level paths), title and description.
 */
export function PageHeader({ title, description, actions }: PageHeaderProps) {
  const { t } = useTranslation();
  const goBack = useGoBack();
  const pathname = useLocation({ select: (location) => location.pathname });

  if (isTabRootPath(pathname)) {
    return (
      <>
        <h1 className="sr-only">{title}</h1>
        {actions && (
          <div
            data-slot="page-header"
            className="sticky top-0 z-10 flex h-14 items-center justify-end gap-2 px-4"
          >
            {actions}
          </div>
        )}
      </>
    );
  }

  return (
    <header
      data-slot="page-header"
      className="sticky top-0 z-10 flex min-h-14 items-center gap-2 border-b border-border bg-background/80 px-3 py-2 backdrop-blur-md"
    >
      {!isTopLevelPath(pathname) && (
        <button type="button" className={iconButton} aria-label={t("common.back")} onClick={goBack}>
          <ArrowLeft aria-hidden="true" className="size-5 rtl:-scale-x-100" />
        </button>
      )}
      <div className="min-w-0 flex-1 px-1">
        <h1 className="truncate text-lg font-semibold">{title}</h1>
        {description && <p className="truncate text-sm text-muted-foreground">{description}</p>}
      </div>
      {actions && <div className="flex shrink-0 items-center gap-2">{actions}</div>}
    </header>
  );
}
