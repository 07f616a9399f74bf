// The navigation rail of the signed-in layout: the person, the five tabs, bookmarks, invite,
// settings, then help, the legal documents and about.

import { useQuery } from "@tanstack/react-query";
import { Link, useLocation } from "@tanstack/react-router";
import {
  Bookmark,
  CircleHelp,
  Compass,
  FileText,
  House,
  Info,
  LibraryBig,
  type LucideIcon,
  MessageCircle,
  PanelLeftClose,
  PanelLeftOpen,
  Settings,
  Shield,
  User,
  UserPlus,
} from "lucide-react";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Avatar } from "@/components/avatar";
import { cn } from "@/components/cn";
import { CountBadge } from "@/components/count-badge";
import { config } from "@/lib/config";
import { openExternal } from "@/lib/open-external";
import { shareLink } from "@/lib/share";
import { useRpc } from "./context";
import type { ShellUser } from "./guards";
import { usePrefetchScreens } from "./prefetch-destinations";
import { useRailExpanded } from "./rail-preference";
import { type Section, sectionOf } from "./sections";

export const RAIL_EXPANDED_PX = 232;
export const RAIL_COLLAPSED_PX = 72;
export const UNREAD_POLL_MS = 30_000;

const serverBase = () => config.SERVER_URL.replace(/\/+$/, "");

/** Where a legal document is read: SERVER_URL, then `/legal/` and the document. */
export function legalAddress(document: string): string {
  return `${serverBase()}/legal/${document}`;
}

/** The public home page shared by "Invite friends": the web app's address, else the service's. */
export function publicHomeAddress(): string {
  return config.WEB_APP_URL?.replace(/\/+$/, "") ?? serverBase();
}

interface TabItem {
  section: Section;
  to: "/home" | "/discover" | "/library" | "/messages" | "/profile";
  label: "tabs.home" | "tabs.discover" | "tabs.library" | "tabs.messages" | "tabs.profile";
  icon: LucideIcon;
}

const TABS: readonly TabItem[] = [
  { section: "home", to: "/home", label: "tabs.home", icon: House },
  { section: "discover", to: "/discover", label: "tabs.discover", icon: Compass },
  { section: "library", to: "/library", label: "tabs.library", icon: LibraryBig },
  { section: "messages", to: "/messages", label: "tabs.messages", icon: MessageCircle },
  { section: "profile", to: "/profile", label: "tabs.profile", icon: User },
];

/** Every screen the rail links to, fetched after the first paint. */
const RAIL_DESTINATIONS = [
  ...TABS.map((tab) => tab.to),
  "/bookmarks",
  "/settings",
  "/help",
  "/about",
] as const;

function useUnreadTotal(): number {
  const rpc = useRpc();
  const { data } = useQuery({
    queryKey: rpc.messaging.unreadTotal.key({}),
    queryFn: ({ signal }) => rpc.messaging.unreadTotal({}, { signal }),
    refetchInterval: UNREAD_POLL_MS,
  });
  return typeof data?.count === "number" ? data.count : 0;
}

interface RowProps {
  expanded: boolean;
  icon: LucideIcon;
  label: string;
  active?: boolean;
  badge?: number;
  muted?: boolean;
}

/** The inside of a rail row: icon (filled when active), label or tooltip, badge. */
function RowContent({ expanded, icon: Icon, label, active = false, badge = 0 }: RowProps) {
  return (
    <>
      <span className="relative inline-flex shrink-0">
        <Icon
          aria-hidden="true"
          data-filled={active ? "" : undefined}
          className="size-5"
          fill={active ? "currentColor" : "none"}
          fillOpacity={active ? 0.25 : undefined}
          strokeWidth={active ? 2.25 : 1.75}
        />
        {!expanded && badge > 0 && (
          <CountBadge count={badge} size={16} className="absolute -end-2 -top-1.5" />
        )}
      </span>
      {expanded && <span className="min-w-0 flex-1 truncate">{label}</span>}
      {expanded && badge > 0 && <CountBadge count={badge} />}
    </>
  );
}

const rowClass = (expanded: boolean, active: boolean, muted: boolean) =>
  cn(
    "flex h-10 w-full items-center gap-3 rounded-lg px-3 text-start outline-none focus-visible:outline-2 focus-visible:outline-ring",
    expanded ? "justify-start" : "justify-center",
    muted ? "h-8 text-xs text-muted-foreground hover:text-foreground" : "text-sm font-medium",
    active ? "bg-primary-soft text-primary-text" : !muted && "hover:bg-accent",
  );

function RailLink(
  props: RowProps & {
    to:
      | "/home"
      | "/discover"
      | "/library"
      | "/messages"
      | "/profile"
      | "/bookmarks"
      | "/settings"
      | "/help"
      | "/about";
  },
) {
  const { expanded, label, active = false, muted = false, to } = props;
  return (
    <Link
      to={to}
      className={rowClass(expanded, active, muted)}
      aria-current={active ? "page" : undefined}
      aria-label={expanded ? undefined : label}
      title={expanded ? undefined : label}
    >
      <RowContent {...props} />
    </Link>
  );
}

function RailAction(props: RowProps & { onClick(): void }) {
  const { expanded, label, muted = false, onClick } = props;
  return (
    <button
      type="button"
      onClick={onClick}
      className={rowClass(expanded, false, muted)}
      aria-label={expanded ? undefined : label}
      title={expanded ? undefined : label}
    >
      <RowContent {...props} />
    </button>
  );
}

function Separator() {
  return <hr className="mx-3 my-2 border-border" />;
}

export interface NavRailProps {
  /** The signed-in person; null while unknown. */
  user: Pick<ShellUser, "name" | "image"> | null;
}

export function NavRail({ user }: NavRailProps) {
  const { t } = useTranslation();
  const { expanded, toggle } = useRailExpanded();
  const pathname = useLocation({ select: (location) => location.pathname });
  const current = sectionOf(pathname);
  const unread = useUnreadTotal();
  const name = user?.name || t("common.reader");
  usePrefetchScreens(RAIL_DESTINATIONS);

  const invite = async () => {
    try {
      const outcome = await shareLink(t("social.inviteMessage"), publicHomeAddress());
      if (outcome === "copied") toast.success(t("common.copied"));
    } catch {
      // Neither the share sheet nor the clipboard took it: nothing was shared.
    }
  };

  const link = (
    section: Section,
    to: Parameters<typeof RailLink>[0]["to"],
    label: string,
    icon: LucideIcon,
    extra: Partial<RowProps> = {},
  ): ReactNode => (
    <li key={to}>
      <RailLink
        to={to}
        expanded={expanded}
        label={label}
        icon={icon}
        active={current === section}
        {...extra}
      />
    </li>
  );

  return (
    <nav
      aria-label={t("web:rail.label")}
      data-slot="nav-rail"
      data-expanded={expanded}
      className="flex h-full shrink-0 flex-col overflow-y-auto overflow-x-hidden border-e border-border bg-background p-3 transition-[width] duration-200 motion-reduce:transition-none"
      style={{ width: expanded ? RAIL_EXPANDED_PX : RAIL_COLLAPSED_PX }}
    >
      <Link
        to="/profile"
        className={cn(
          "mb-3 flex items-center gap-3 rounded-lg p-1.5 outline-none hover:bg-accent focus-visible:outline-2 focus-visible:outline-ring",
          !expanded && "justify-center",
        )}
        aria-label={expanded ? undefined : name}
        title={expanded ? undefined : name}
      >
        <Avatar name={user?.name ?? ""} image={user?.image ?? null} size={32} />
        {expanded && <span className="min-w-0 truncate text-sm font-semibold">{name}</span>}
      </Link>

      <ul className="flex flex-col gap-1">
        {TABS.map((tab) =>
          link(
            tab.section,
            tab.to,
            t(tab.label),
            tab.icon,
            tab.section === "messages" ? { badge: unread } : {},
          ),
        )}
      </ul>

      <div className="min-h-4 flex-1" />
      <Separator />
      <ul className="flex flex-col gap-1">
        {link("bookmarks", "/bookmarks", t("profile.bookmarksTitle"), Bookmark)}
        <li>
          <RailAction
            expanded={expanded}
            label={t("social.inviteFriends")}
            icon={UserPlus}
            onClick={() => void invite()}
          />
        </li>
        {link("settings", "/settings", t("settings.title"), Settings)}
      </ul>

      <Separator />
      <ul className="flex flex-col">
        {link("help", "/help", t("account.help"), CircleHelp, { muted: true })}
        <li>
          <RailAction
            expanded={expanded}
            muted
            label={t("compliance.privacy")}
            icon={Shield}
            onClick={() => void openExternal(legalAddress("privacy"))}
          />
        </li>
        <li>
          <RailAction
            expanded={expanded}
            muted
            label={t("compliance.terms")}
            icon={FileText}
            onClick={() => void openExternal(legalAddress("terms"))}
          />
        </li>
        {link("about", "/about", t("account.about"), Info, { muted: true })}
      </ul>

      <button
        type="button"
        onClick={toggle}
        aria-label={expanded ? t("web:rail.collapse") : t("web:rail.expand")}
        title={expanded ? t("web:rail.collapse") : t("web:rail.expand")}
        className={cn(
          "mt-2 flex h-9 items-center rounded-lg px-3 text-muted-foreground hover:bg-accent hover:text-foreground focus-visible:outline-2 focus-visible:outline-ring",
          expanded ? "justify-end" : "justify-center",
        )}
      >
        {expanded ? (
          <PanelLeftClose aria-hidden="true" className="size-5 rtl:-scale-x-100" />
        ) : (
          <PanelLeftOpen aria-hidden="true" className="size-5 rtl:-scale-x-100" />
        )}
      </button>
    </nav>
  );
}
