// Cards of the settings pages and their rows: a titled card whose content is either padded
// (controls and a hint) or a flush list of link rows.

import { Link } from "@tanstack/react-router";
import { ChevronRight, type LucideIcon } from "lucide-react";
import { type ReactNode, useId } from "react";

export function SettingsCard({
  title,
  hint,
  flush = false,
  children,
}: {
  title: string;
  /** A line under the card's content. */
  hint?: string;
  /** Rows reaching the card's edges instead of padded content. */
  flush?: boolean;
  /** The content, or a function of the title's id (for a group named by the card's title). */
  children: ReactNode | ((titleId: string) => ReactNode);
}) {
  const titleId = useId();
  return (
    <section
      aria-labelledby={titleId}
      className="overflow-hidden rounded-xl border border-border bg-card text-card-foreground"
    >
      <h2 id={titleId} className={`px-5 pt-5 text-base font-semibold ${flush ? "pb-2" : "pb-4"}`}>
        {title}
      </h2>
      <div className={flush ? "pb-2" : "px-5 pb-5"}>
        {typeof children === "function" ? children(titleId) : children}
        {hint && <p className="mt-3 text-sm text-muted-foreground">{hint}</p>}
      </div>
    </section>
  );
}

/** The in-app pages a settings row can open. */
export type SettingsRowTarget = "/appearance-settings" | "/interests";

/**
 * A row that opens another settings page: icon, label with its summary under it, and a chevron
 * pointing towards the reading direction's end. Its accessible name is the label followed by the
 * summary: everything the row shows, so that a person who says what they see can activate it.
 */
export function SettingsLinkRow({
  to,
  icon: Icon,
  label,
  summary,
}: {
  to: SettingsRowTarget;
  icon: LucideIcon;
  label: string;
  summary?: string;
}) {
  return (
    <Link
      to={to}
      className="flex min-h-14 items-center gap-4 px-5 py-3 text-start outline-none hover:bg-accent focus-visible:bg-accent focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-ring"
    >
      <span className="inline-flex size-9 shrink-0 items-center justify-center rounded-full bg-muted">
        <Icon aria-hidden="true" className="size-5" />
      </span>
      <span className="min-w-0 flex-1">
        <span className="block text-sm font-medium">{label}</span>
        {/* The space keeps label and summary apart in the name read from the row's text. */}
        {summary && " "}
        {summary && <span className="block text-sm text-muted-foreground">{summary}</span>}
      </span>
      <ChevronRight
        aria-hidden="true"
        className="size-5 shrink-0 text-muted-foreground rtl:-scale-x-100"
      />
    </Link>
  );
}
