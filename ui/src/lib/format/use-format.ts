import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import {
  formatCompactCount,
  formatDuration,
  formatNumber,
  formatPercent,
  formatRelativeTime,
  type InstantLike,
} from "./index";

/** The formatting helpers bound to the current interface language; re-renders on change. */
export function useFormat() {
  const { i18n } = useTranslation();
  const language = i18n.language;
  return useMemo(
    () => ({
      relativeTime: (instant: InstantLike, now?: number) =>
        formatRelativeTime(instant, language, now),
      compactCount: (count: number) => formatCompactCount(count, language),
      number: (value: number) => formatNumber(value, language),
      percent: (share: number) => formatPercent(share, language),
      duration: (seconds: number) => formatDuration(seconds, language),
    }),
    [language],
  );
}
