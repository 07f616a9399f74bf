// Search validation of the routes: each validator turns the raw search values into the screen's
// search record and drops anything it does not list. Values arrive as text from an address and
// as typed values from in-app navigation; both are accepted.

type Raw = Record<string, unknown>;

/** Text that is not empty, else nothing. */
export function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

/** One of `choices`, else nothing. */
function oneOf<T extends string>(value: unknown, choices: readonly T[]): T | undefined {
  return typeof value === "string" && (choices as readonly string[]).includes(value)
    ? (value as T)
    : undefined;
}

/** 1 when the raw value is 1, "1", true or "true"; else nothing. */
export function confirmFlag(value: unknown): 1 | undefined {
  return value === 1 || value === "1" || value === true || value === "true" ? 1 : undefined;
}

/** A record without the members whose value is undefined. */
function defined<T extends Record<string, unknown>>(record: T): Partial<T> {
  return Object.fromEntries(
    Object.entries(record).filter(([, value]) => value !== undefined),
  ) as Partial<T>;
}

/** Routes without search values. */
export function noSearch(_raw: Raw): Record<string, never> {
  return {};
}

export type LibraryTab = "finished" | "shelves" | "audio";
export function librarySearch(raw: Raw): { tab?: LibraryTab } {
  // `reading` is the default tab and is dropped like any unknown value.
  return defined({ tab: oneOf(raw.tab, ["finished", "shelves", "audio"] as const) });
}

export type MessagesSection = "chats" | "requests" | "clubs";
export function messagesSearch(raw: Raw): { section?: MessagesSection } {
  return defined({ section: oneOf(raw.section, ["chats", "requests", "clubs"] as const) });
}

export function settingsSearch(raw: Raw): { confirmDelete?: 1 } {
  return defined({ confirmDelete: confirmFlag(raw.confirmDelete) });
}

export function accountSearch(raw: Raw): { confirmDelete?: 1; error?: string } {
  return defined({ confirmDelete: confirmFlag(raw.confirmDelete), error: nonEmptyText(raw.error) });
}

export function helpSearch(raw: Raw): { tab?: "requests"; ticket?: string } {
  return defined({ tab: oneOf(raw.tab, ["requests"] as const), ticket: nonEmptyText(raw.ticket) });
}

export function verifyEmailSearch(raw: Raw): { email?: string } {
  return defined({ email: typeof raw.email === "string" ? raw.email : undefined });
}

export function readerSearch(raw: Raw): { highlight?: string } {
  return defined({ highlight: nonEmptyText(raw.highlight) });
}

export function audiobookSearch(raw: Raw): { chapter?: string } {
  return defined({ chapter: nonEmptyText(raw.chapter) });
}

export function postSearch(raw: Raw): { commentId?: string } {
  return defined({ commentId: nonEmptyText(raw.commentId) });
}

/**
 * Reads an address's search text keeping every value as text (an id such as "123" stays text);
 * the route's validator then decides what it keeps.
 */
export function parseSearchText(searchStr: string): Raw {
  const params = new URLSearchParams(searchStr.startsWith("?") ? searchStr.slice(1) : searchStr);
  const result: Raw = {};
  for (const [name, value] of params) {
    if (!(name in result)) result[name] = value;
  }
  return result;
}

/** Writes a search record as address text: text as it is, other values as JSON text. */
export function stringifySearchRecord(search: Raw): string {
  const params = new URLSearchParams();
  for (const [name, value] of Object.entries(search)) {
    if (value === undefined) continue;
    params.set(name, typeof value === "string" ? value : JSON.stringify(value));
  }
  const text = params.toString();
  return text ? `?${text}` : "";
}
