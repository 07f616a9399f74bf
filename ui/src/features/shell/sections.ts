// Sections group paths for the rail's highlight and for the back fallback. A path belongs to the
// section of its first segment.

export type Section =
  | "home"
  | "discover"
  | "library"
  | "messages"
  | "profile"
  | "bookmarks"
  | "settings"
  | "help"
  | "about";

export const SECTION_ROOTS: Readonly<Record<Section, string>> = {
  home: "/home",
  discover: "/discover",
  library: "/library",
  messages: "/messages",
  profile: "/profile",
  bookmarks: "/bookmarks",
  settings: "/settings",
  help: "/help",
  about: "/about",
};

const FIRST_SEGMENTS: Readonly<Record<Section, readonly string[]>> = {
  home: ["home", "notifications", "post", "hashtag"],
  discover: [
    "discover",
    "search",
    "browse",
    "genre",
    "collection",
    "book",
    "reviews",
    "find-people",
  ],
  library: ["library", "shelf", "read", "audiobook", "highlights"],
  messages: ["messages", "dm", "club", "club-members", "club-chat", "create-club"],
  profile: [
    "profile",
    "u",
    "user",
    "followers",
    "following",
    "follow-requests",
    "edit-profile",
    "streak",
    "achievements",
    "goals",
    "leaderboard",
    "reading-activity",
  ],
  bookmarks: ["bookmarks"],
  settings: [
    "settings",
    "account",
    "reading-settings",
    "appearance-settings",
    "notification-settings",
    "content-settings",
    "interests",
    "blocked",
    "muted",
  ],
  help: ["help"],
  about: ["about"],
};

const SECTION_BY_SEGMENT: ReadonlyMap<string, Section> = new Map(
  (Object.entries(FIRST_SEGMENTS) as [Section, readonly string[]][]).flatMap(
    ([section, segments]) => segments.map((segment) => [segment, section] as const),
  ),
);

/** The five sections that are tabs of the rail. */
export const TAB_SECTIONS: readonly Section[] = [
  "home",
  "discover",
  "library",
  "messages",
  "profile",
];

/** The section of a path, looked up by its first segment; null when it has none. */
export function sectionOf(pathname: string): Section | null {
  const first = pathname.split("/").find((segment) => segment !== "") ?? "";
  return SECTION_BY_SEGMENT.get(first) ?? null;
}

/** The path without trailing slashes, except for `/` itself. */
function trimTrailingSlashes(pathname: string): string {
  const trimmed = pathname.replace(/\/+$/, "");
  return trimmed === "" ? "/" : trimmed;
}

/** Whether the path, without trailing slashes, is one of the section root paths. */
export function isTopLevelPath(pathname: string): boolean {
  const path = trimTrailingSlashes(pathname);
  return Object.values(SECTION_ROOTS).includes(path);
}

/** Whether the path is the root path of one of the five tab sections. */
export function isTabRootPath(pathname: string): boolean {
  const path = trimTrailingSlashes(pathname);
  return TAB_SECTIONS.some((section) => SECTION_ROOTS[section] === path);
}

/** Where going back leads when there is no earlier history entry. */
export function backFallback(pathname: string): string {
  const section = sectionOf(pathname);
  return section ? SECTION_ROOTS[section] : "/home";
}
