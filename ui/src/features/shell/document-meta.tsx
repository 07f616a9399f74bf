import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { useRouteTitle } from "./route-meta";

/** The document title for a screen title (or none) and the application name. */
export function documentTitle(screenTitle: string | null, appName: string): string {
  return screenTitle ? `${screenTitle} · ${appName}` : appName;
}

function setDescription(content: string): void {
  let meta = document.head.querySelector<HTMLMetaElement>('meta[name="description"]');
  if (!meta) {
    meta = document.createElement("meta");
    meta.name = "description";
    document.head.append(meta);
  }
  meta.content = content;
}

/**
 * Keeps the document title (the deepest matched route's title, then " · Vantoro") and the
 * description meta element in step with navigation and the language.
 */
export function DocumentMeta() {
  const { t } = useTranslation();
  const title = documentTitle(useRouteTitle(), t("web:meta.title"));
  const description = t("web:meta.description");
  useEffect(() => {
    document.title = title;
  }, [title]);
  useEffect(() => {
    setDescription(description);
  }, [description]);
  return null;
}
