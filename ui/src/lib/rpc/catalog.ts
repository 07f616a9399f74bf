// The procedure catalogue: every procedure the interface calls, in one place, with its kind,
// its input exactly as callers build it and the result members they read. Screens call
// `rpc.catalog.getWork({ id })` and take keys from `rpc.catalog.getWork.key({ id })`; nobody
// builds a procedure path by hand.

import { infiniteKey, mutationKey, type ProcedureKey, queryKey, selectorKey } from "./keys";
import type * as R from "./records";
import type { CallOptions, Transport } from "./transport";

/**
 * query: a cached read under its procedure key; paged: a cached paged read; read: a call whose
 * result is used directly or cached under a key of the caller's own; action: a change.
 */
export type ProcedureKind = "query" | "paged" | "read" | "action";

/** none: no input is sent (`{}` on the wire); optional: some callers send none, others a record. */
export type InputMode = "none" | "required" | "optional";

/** How a paged read carries its page parameter. */
export type PageParam = "cursor" | "before";

/** Marks a procedure that takes no input. Never a value. */
export type NoInput = { readonly "~noInput": true };

/** Page size of the notification list, and the length at which another page is asked for. */
export const NOTIFICATION_PAGE_LIMIT = 30;
/** Page size the feeds ask for. */
export const FEED_PAGE_LIMIT = 20;

export interface ProcedureDescriptor<K extends ProcedureKind, I, Res> {
  readonly kind: K;
  readonly input: InputMode;
  readonly pageParam?: PageParam;
  /** Carries the input and result types; never set. */
  readonly types?: { readonly input: I; readonly result: Res };
}

type ModeArgs<I> = [I] extends [NoInput] ? ["none"] : [undefined] extends [I] ? ["optional"] : [];

function modeOf(args: readonly InputMode[]): InputMode {
  return args[0] ?? "required";
}

function query<I, Res>(...mode: ModeArgs<I>): ProcedureDescriptor<"query", I, Res> {
  return { kind: "query", input: modeOf(mode) };
}
function read<I, Res>(...mode: ModeArgs<I>): ProcedureDescriptor<"read", I, Res> {
  return { kind: "read", input: modeOf(mode) };
}
// An action whose answer nobody reads resolves to void.
function action<I, Res = void>(...mode: ModeArgs<I>): ProcedureDescriptor<"action", I, Res> {
  return { kind: "action", input: modeOf(mode) };
}
function paged<I, Page>(pageParam: PageParam): ProcedureDescriptor<"paged", I, Page> {
  return { kind: "paged", input: "required", pageParam };
}

type Id = { id: string };
type PostId = { postId: string };
type CommentId = { commentId: string };
type UserId = { userId: string };
type ConversationId = { conversationId: string };
type ClubMemberInput = { clubId: string; userId: string };
type Page<T> = R.CursorPage<T>;
/** Inputs and results of procedures the interface lists but does not describe further. */
type Unspecified = Record<string, unknown> | undefined;

export const procedures = {
  catalog: {
    byFormat: paged<{ format: R.WorkFormat; cursor?: string }, Page<R.WorkSummary>>("cursor"),
    byGenre: paged<{ genre: string; cursor?: string }, Page<R.WorkSummary>>("cursor"),
    collection: paged<{ key: string; cursor?: string }, Page<R.WorkSummary>>("cursor"),
    discover: query<NoInput, R.Discover>("none"),
    genres: query<NoInput, R.GenreCount[]>("none"),
    getChapter: query<Id, R.Chapter>(),
    getWork: query<Id, R.Work>(),
    reviews: query<{ workId: string }, R.Reviews>(),
    search: query<{ query: string }, R.SearchResult>(),
    writeReview: action<{ workId: string; rating: number; text?: string }>(),
  },
  chat: {
    ticket: read<{ kind: "club" | "dm"; id: string }, R.ChatTicket>(),
  },
  community: {
    create: action<R.NewClub, { id: string }>(),
    decideJoinRequest: action<ClubMemberInput & { approve: boolean }>(),
    delete: action<{ clubId: string }>(),
    deleteMessage: action<{ messageId: string; scope: R.DeleteScope }>(),
    detail: query<Id, R.Club>(),
    editMessage: action<
      { messageId: string; text: string },
      { editedAt: R.ChatMessage["editedAt"] }
    >(),
    join: action<{ id: string; note?: string }, { isMember: boolean; pending: boolean }>(),
    joinRequests: query<{ clubId: string }, R.JoinRequest[]>(),
    leave: action<Id>(),
    list: query<NoInput, R.ClubsList>("none"),
    markAllRead: action<NoInput>("none"),
    markRead: action<Id>(),
    members: query<Id, R.ClubMember[]>(),
    messages: read<{ clubId: string } & R.MessagePageInput, R.ChatMessage[]>(),
    notifications: paged<{ limit: number; before?: string }, R.Notification[]>("before"),
    reactToMessage: action<
      { messageId: string; emoji: string },
      { reactions: R.ChatMessage["reactions"] }
    >(),
    removeMember: action<ClubMemberInput & { ban: boolean }>(),
    searchPeople: query<{ query: string }, { people: R.PersonEntry[] }>(),
    sendMessage: action<{ clubId: string } & R.OutgoingMessage, R.ChatMessage>(),
    setMemberRole: action<ClubMemberInput & { role: "moderator" | "member" }>(),
    transferOwnership: action<ClubMemberInput>(),
    unbanMember: action<ClubMemberInput>(),
    unreadCount: query<NoInput, { count: number }>("none"),
    update: action<R.ClubChanges>(),
    updateClubTheme: action<{ clubId: string; theme: R.ClubTheme }>(),
  },
  compliance: {
    acceptPolicy: action<{ document: string; version: string | number }>(),
    status: read<R.EmptyInput, R.ComplianceStatus>(),
  },
  feed: {
    bookmark: action<PostId>(),
    bookmarkedPosts: paged<R.FeedPageInput, Page<R.FeedItem>>("cursor"),
    byHashtag: paged<R.FeedPageInput & { tag: string }, Page<R.FeedItem>>("cursor"),
    comment: action<{ postId: string; text: string; replyToId?: string | null }, R.Comment>(),
    createPost: action<R.PostDraft>(),
    deletePost: action<PostId>(),
    following: paged<R.FeedPageInput & { includeReplies: boolean }, Page<R.FeedItem>>("cursor"),
    forYou: paged<R.FeedPageInput, Page<R.FeedItem>>("cursor"),
    like: action<PostId>(),
    likeComment: action<CommentId>(),
    suggestHashtags: query<{ query: string }, { tags: R.HashtagSuggestion[] }>(),
    thread: query<PostId, R.Thread>(),
    unbookmark: action<PostId>(),
    unlike: action<PostId>(),
    unlikeComment: action<CommentId>(),
  },
  gamification: {
    activity: query<{ range: R.ActivityRange }, R.ReadingActivity>(),
    leaderboard: query<
      { metric: R.LeaderboardMetric; period: R.LeaderboardPeriod },
      R.Leaderboard
    >(),
    me: query<{ userId?: string }, R.PlayerSummary>(),
    setGoal: action<{ yearlyGoal: number }>(),
  },
  library: {
    addHighlight: action<R.NewHighlight, Pick<R.Highlight, "id"> & Partial<R.Highlight>>(),
    addToShelf: action<{ shelfId: string; workId: string }>(),
    audiobooks: query<R.EmptyInput, R.LibraryEntry[]>(),
    createShelf: action<{ name: string }, Pick<R.Shelf, "id"> & Partial<R.Shelf>>(),
    currentlyReading: query<R.EmptyInput | undefined, R.LibraryEntry[]>("optional"),
    deleteHighlight: action<Id>(),
    deleteShelf: action<Id>(),
    finished: query<R.EmptyInput, R.LibraryEntry[]>(),
    finishedIds: query<R.EmptyInput, { ids: string[] }>(),
    listHighlights: query<{ workId: string }, R.Highlight[]>(),
    recordReadSession: action<R.ReadSessionReport>(),
    removeFromShelf: action<{ shelfId: string; workId: string }>(),
    setStatus: action<{ workId: string; status: R.ReadingStatus }>(),
    shelf: query<Id, R.ShelfContents>(),
    shelves: query<R.EmptyInput | undefined, R.Shelf[]>("optional"),
    updateProgress: action<R.ProgressReport>(),
    wantToRead: query<R.EmptyInput, R.LibraryEntry[]>(),
  },
  messaging: {
    acceptRequest: action<ConversationId>(),
    clear: action<ConversationId>(),
    deleteMessage: action<{ messageId: string; scope: R.DeleteScope }>(),
    detail: query<ConversationId, R.ConversationDetail>(),
    editMessage: action<
      { messageId: string; text: string },
      { editedAt: R.ChatMessage["editedAt"] }
    >(),
    list: query<NoInput, { conversations: R.Conversation[] }>("none"),
    markRead: action<ConversationId, { at: R.Conversation["lastMessageAt"] }>(),
    messages: read<ConversationId & R.MessagePageInput, R.ChatMessage[]>(),
    open: action<UserId, { conversationId: string }>(),
    react: action<
      { messageId: string; emoji: string },
      { reactions: R.ChatMessage["reactions"] }
    >(),
    readState: query<ConversationId, { otherLastReadAt: R.Conversation["otherLastReadAt"] }>(),
    send: action<ConversationId & R.OutgoingMessage, R.ChatMessage>(),
    setMuted: action<ConversationId & { muted: boolean }>(),
    setPinned: action<ConversationId & { pinned: boolean }>(),
    unreadTotal: query<R.EmptyInput, { count: number }>(),
  },
  profile: {
    becomeWriter: action<NoInput>("none"),
    checkUsername: query<{ username: string }, R.UsernameCheck>(),
    idByUsername: read<{ username: string }, { id?: string }>(),
    journey: query<{ userId?: string }, R.Journey>(),
    repost: action<PostId>(),
    repostComment: action<CommentId>(),
    setUsername: action<{ username: string }>(),
    suggestUsername: query<NoInput, { username: string }>("none"),
    unrepost: action<PostId>(),
    unrepostComment: action<CommentId>(),
    update: action<R.ProfileUpdate>(),
  },
  revenue: {
    overview: query<Unspecified, unknown>("optional"),
  },
  settings: {
    get: query<NoInput, R.Settings>("none"),
    interests: query<NoInput, R.Interests>("none"),
    setInterests: action<{ genres: string[] }>(),
    updateNotifications: action<R.Settings>(),
  },
  social: {
    approveFollowRequest: action<UserId>(),
    block: action<UserId>(),
    blockedIds: query<NoInput, { ids: string[] }>("none"),
    blockedUsers: query<NoInput, { users: R.PersonEntry[] }>("none"),
    denyFollowRequest: action<UserId>(),
    follow: action<UserId, R.FollowResult>(),
    followRequests: query<NoInput, R.PersonEntry[]>("none"),
    followers: query<UserId, R.PersonEntry[]>(),
    following: query<UserId, R.PersonEntry[]>(),
    mentionSuggestions: query<
      { query: string },
      { people: (R.UserSummary & { isFollowing?: boolean })[] }
    >(),
    mute: action<UserId>(),
    mutedUsers: query<NoInput, { users: R.PersonEntry[] }>("none"),
    report: action<R.ReportInput>(),
    suggestions: query<R.EmptyInput, { suggestions: R.PeopleSuggestion[] }>(),
    unblock: action<UserId>(),
    unfollow: action<UserId, R.FollowResult>(),
    unmute: action<UserId>(),
    userProfile: query<UserId, R.Profile>(),
    userReplies: query<UserId, { replies: R.ReplyEntry[] }>(),
  },
  storage: {
    requestUploadUrl: action<
      { prefix: "avatars" | "media" | "uploads"; fileName: string; contentType: string },
      R.UploadTarget
    >(),
  },
  subscription: {
    status: query<Unspecified, unknown>("optional"),
  },
  support: {
    getFaqs: query<R.EmptyInput, { faqs: R.Faq[] }>(),
    getTicketMessages: query<
      { ticketId: string },
      { ticket: R.Ticket; messages: R.TicketMessage[] }
    >(),
    myTickets: query<NoInput, { tickets: R.Ticket[] }>("none"),
    sendMessage: action<
      { ticketId: string; text: string; attachments?: R.TicketAttachment[] },
      { message: R.TicketMessage }
    >(),
    submitTicket: action<R.NewTicket, { ticketId: string }>(),
  },
  wallet: {
    balance: query<Unspecified, unknown>("optional"),
    buyBook: action<Unspecified, unknown>("optional"),
    buyChapter: action<Unspecified, unknown>("optional"),
    confirmTopup: action<Unspecified, unknown>("optional"),
    purchases: query<Unspecified, unknown>("optional"),
    transactions: query<Unspecified, unknown>("optional"),
  },
  works: {
    list: query<R.WorksListInput, R.WriterWork[]>(),
  },
} as const;

// ---------------------------------------------------------------------------------------------
// Typed callables

type Table = typeof procedures;
export type Namespace = keyof Table;

type InputOf<D> = D extends ProcedureDescriptor<ProcedureKind, infer I, unknown> ? I : never;
type ResultOf<D> = D extends ProcedureDescriptor<ProcedureKind, unknown, infer Res> ? Res : never;
type KindOf<D> = D extends ProcedureDescriptor<infer K, unknown, unknown> ? K : never;

/** The input arguments of a call or key: none, an optional input, or a required one. */
type InputArgs<I> = [I] extends [NoInput]
  ? []
  : [undefined] extends [I]
    ? [input?: Exclude<I, undefined>]
    : [input: I];

type Invoke<I, Res> = (...args: [...InputArgs<I>, options?: CallOptions]) => Promise<Res>;

type SelectorArgs<I> = [I] extends [NoInput] ? [] : [input?: Partial<Exclude<I, undefined>>];

interface ProcedureInfo<K extends ProcedureKind, I> {
  /** `["catalog", "getWork"]`. */
  readonly path: readonly [Namespace, string];
  /** `"catalog.getWork"`. */
  readonly procedureName: string;
  readonly kind: K;
  readonly inputMode: InputMode;
  /** Selects every cached result of this procedure, or those whose input contains `input`. */
  selector(...args: SelectorArgs<I>): ProcedureKey;
}

interface QueryKeys<I> {
  /** The key of this read in the query cache. */
  key(...args: InputArgs<I>): ProcedureKey;
}

interface PagedKeys<I, Res> {
  /** The key of the paged read; the page parameter is left out of it. */
  infiniteKey(input: I): ProcedureKey;
  readonly pageParam: PageParam;
  /** The parameter of the page after `lastPage`, or undefined when there is none. */
  nextPageParam(lastPage: Res): string | undefined;
}

interface MutationKeys {
  mutationKey(): ProcedureKey;
}

type KindKeys<K, I, Res> = K extends "paged"
  ? PagedKeys<I, Res>
  : K extends "action"
    ? MutationKeys
    : QueryKeys<I>;

export type Procedure<D> = Invoke<InputOf<D>, ResultOf<D>> &
  ProcedureInfo<KindOf<D>, InputOf<D>> &
  KindKeys<KindOf<D>, InputOf<D>, ResultOf<D>>;

export type Catalog = {
  readonly [N in Namespace]: { readonly [P in keyof Table[N]]: Procedure<Table[N][P]> };
};

/** Input type of a procedure, e.g. `ProcedureInput<"library", "updateProgress">`. */
export type ProcedureInput<N extends Namespace, P extends keyof Table[N]> = InputOf<Table[N][P]>;
/** Result type of a procedure, e.g. `ProcedureResult<"catalog", "getWork">`. */
export type ProcedureResult<N extends Namespace, P extends keyof Table[N]> = ResultOf<Table[N][P]>;

// ---------------------------------------------------------------------------------------------
// Paging

function nextCursor(page: unknown): string | undefined {
  const next = (page as { nextCursor?: unknown } | null | undefined)?.nextCursor;
  return typeof next === "string" ? next : undefined;
}

function nextBefore(page: unknown): string | undefined {
  if (!Array.isArray(page) || page.length < NOTIFICATION_PAGE_LIMIT) return undefined;
  const last = page[page.length - 1] as { cursor?: unknown } | null | undefined;
  return typeof last?.cursor === "string" ? last.cursor : undefined;
}

// ---------------------------------------------------------------------------------------------
// Binding to a transport

type AnyDescriptor = ProcedureDescriptor<ProcedureKind, unknown, unknown>;

function bindProcedure(transport: Transport, path: [string, string], d: AnyDescriptor): unknown {
  const invoke =
    d.input === "none"
      ? (options?: CallOptions) => transport.call(path, undefined, options)
      : (input?: unknown, options?: CallOptions) => transport.call(path, input, options);
  const info: Record<string, unknown> = {
    path,
    procedureName: path.join("."),
    kind: d.kind,
    inputMode: d.input,
    selector: (input?: unknown) => selectorKey(path, input),
  };
  if (d.kind === "paged") {
    const pageParam = d.pageParam ?? "cursor";
    info.pageParam = pageParam;
    info.infiniteKey = (input: unknown) => infiniteKey(path, input, pageParam);
    info.nextPageParam = pageParam === "before" ? nextBefore : nextCursor;
  } else if (d.kind === "action") {
    info.mutationKey = () => mutationKey(path);
  } else {
    info.key =
      d.input === "none" ? () => queryKey(path) : (input?: unknown) => queryKey(path, input);
  }
  return Object.freeze(Object.assign(invoke, info));
}

/** The catalogue bound to one transport (the ordinary or the keep-alive one). */
export function createCatalog(transport: Transport): Catalog {
  const catalog: Record<string, Record<string, unknown>> = {};
  for (const [namespace, entries] of Object.entries(procedures)) {
    const group: Record<string, unknown> = {};
    for (const [name, descriptor] of Object.entries(entries)) {
      group[name] = bindProcedure(transport, [namespace, name], descriptor as AnyDescriptor);
    }
    catalog[namespace] = Object.freeze(group);
  }
  return Object.freeze(catalog) as unknown as Catalog;
}
