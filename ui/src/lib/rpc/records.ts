// Record shapes the interface sends to and reads from the service's procedures. They list the
// members the client reads; the service may send more. Moments are `InstantValue`s: read them
// with `toInstant` (epoch milliseconds, date-times and ISO text all arrive).

import type { InstantValue } from "@/lib/instant";

/** A record with no members: the input `{}`, which differs from sending no input. */
export type EmptyInput = Record<string, never>;

/** A stored file reference or a full address (see the file address rule). */
export type FileRef = string;

// ---------------------------------------------------------------------------------------------
// People

export interface UserSummary {
  id: string;
  name: string;
  username: string | null;
  image: FileRef | null;
}

/** An entry of a people list: a user summary with the follow state where the service gives it. */
export interface PersonEntry extends UserSummary {
  isFollowing?: boolean;
  followRequested?: boolean;
  privateProfile?: boolean;
  isMe?: boolean;
  reason?: string | null;
}

export interface PeopleSuggestion extends PersonEntry {
  reason: string | null;
}

export interface FollowResult {
  following: boolean;
  requested: boolean;
}

export interface ProfileCounts {
  finished: number;
  followers: number;
  following: number;
}

export interface ProfileRepost {
  id: string;
  createdAt: InstantValue;
  comment: string | null;
  post: {
    id: string;
    author: UserSummary;
    createdAt: InstantValue;
    rating: number | null;
    quote: string | null;
    text: string | null;
  };
}

export interface Profile extends UserSummary {
  coverImage: FileRef | null;
  bio: string | null;
  role: string;
  isVerifiedPublisher: boolean;
  isMe: boolean;
  privateProfile: boolean;
  isFollowing: boolean;
  followRequested: boolean;
  /** Absent counts as true. */
  canFollow?: boolean;
  isBlocked: boolean;
  blockedYou: boolean;
  isMuted: boolean;
  canSeeActivity: boolean;
  counts: ProfileCounts;
  /** The person's recent posts; their author is the profile itself. */
  recentPosts: Omit<FeedItem, "author">[];
  reposts: ProfileRepost[];
}

export interface ReplyEntry {
  id: string;
  text: string;
  createdAt: InstantValue;
  author: UserSummary;
  likeCount: number;
  likedByMe: boolean;
  repostCount: number;
  repostedByMe: boolean;
  post: { id: string; text: string | null; quote: string | null; author: UserSummary };
  replyTo: { text: string; author: UserSummary } | null;
}

export interface UsernameCheck {
  available: boolean;
  /** Shown to the user unchanged, when not available. */
  reason?: string;
}

export interface ProfileUpdate {
  name?: string;
  username?: string;
  /** Null clears the bio. */
  bio?: string | null;
  privateProfile?: boolean;
  image?: FileRef;
  coverImage?: FileRef;
}

export interface BookRef {
  id: string;
  title: string;
  authorName: string;
  coverUrl: FileRef | null;
}

export interface Journey {
  reading: BookRef[];
  finished: BookRef[];
  toRead: BookRef[];
}

export interface WriterWork {
  id: string;
  title: string;
  coverUrl: FileRef | null;
  format: WorkFormat;
  /** `published`, or another state of a work still being written. */
  status: string;
}

export type WorksListInput = { status: "all" } | { status: "published"; authorId: string };

export interface ReportInput {
  targetType: "post" | "comment" | "user";
  targetId: string;
  reason: string;
  /** Left out when empty. */
  note?: string;
}

// ---------------------------------------------------------------------------------------------
// Works, chapters, library

export type WorkFormat = "ebook" | "audiobook" | "both";
export type ReadingStatus = "want_to_read" | "reading" | "finished";
export type ChapterKind = "text" | "audio";

export interface WorkSummary {
  id: string;
  title: string;
  authorName: string;
  coverUrl: FileRef | null;
  format: WorkFormat;
  authorIsVerifiedPublisher: boolean;
  genre?: string;
}

export interface ChapterSummary {
  id: string;
  title: string;
  /** Absent means `text`. */
  kind?: ChapterKind;
  wordCount?: number;
  audioDurationMs?: number;
}

export interface Work {
  id: string;
  title: string;
  authorName: string;
  authorId: string;
  authorIsVerifiedPublisher: boolean;
  coverUrl: FileRef | null;
  description: string | null;
  format: WorkFormat;
  hasText: boolean;
  hasAudio: boolean;
  genres: string[];
  /** In reading order. */
  chapters: ChapterSummary[];
  ratingSummary: { count: number; average: number };
  myProgress?: { status: ReadingStatus; chapterId: string | null };
  /** Language of the work's text. */
  language?: string;
}

/** A node of a chapter's document. */
export interface DocumentNode {
  type: string;
  attrs?: Record<string, unknown>;
  content?: DocumentNode[];
  text?: string;
  marks?: { type: string; attrs?: Record<string, unknown> }[];
}

export interface Chapter {
  id: string;
  workId: string;
  workTitle: string;
  title: string;
  kind: ChapterKind;
  /** The chapter body; its root is a node of type `doc`. */
  content: DocumentNode | null;
  wordCount: number;
  precedingWordCounts: number[];
  position: number;
  totalChapters: number;
  prevChapterId: string | null;
  nextChapterId: string | null;
  nextChapterTitle: string | null;
  resumePosition?: number;
  isFrontMatter: boolean;
  audioUrl?: string;
  audioDurationMs?: number;
  audioTrimStartMs?: number;
  audioTrimEndMs?: number;
}

export interface GenreCount {
  genre: string;
  count: number;
}

export interface Discover {
  featured?: WorkSummary;
  genres: string[];
  newReleases: WorkSummary[];
  audiobooks: WorkSummary[];
  recommended: WorkSummary[];
  recommendedGenre?: string;
  interestRails?: { genre: string; works: WorkSummary[] }[];
}

/** A page of a cursor-paged list. */
export interface CursorPage<T> {
  items: T[];
  /** Absent or null on the last page. */
  nextCursor?: string | null;
}

export interface AuthorResult {
  id: string;
  name: string;
  image: FileRef | null;
  username: string | null;
  isVerifiedPublisher: boolean;
  /** Number of published works. */
  books: number;
  isFollowing: boolean;
  followsMe: boolean;
  isMe: boolean;
}

export interface SearchResult {
  books: WorkSummary[];
  authors: AuthorResult[];
}

export interface Review {
  id: string;
  author: { name: string; image: FileRef | null };
  /** 1 to 5; absent counts as 0. */
  rating?: number;
  /** Absent counts as empty. */
  text?: string;
  createdAt: InstantValue;
  likeCount: number;
}

export interface Reviews {
  summary: { count: number; average: number; histogram: { star: number; count: number }[] };
  items: Review[];
}

export interface LibraryEntry {
  id: string;
  title: string;
  authorName: string;
  coverUrl: FileRef | null;
  progress?: number;
  chapterId?: string | null;
  format?: WorkFormat;
}

export interface Shelf {
  id: string;
  name: string;
  /** Missing counts as 0. */
  count?: number;
}

export interface ShelfContents {
  name: string;
  items: BookRef[];
}

export type HighlightPurpose = "loved" | "important" | "question" | "vocabulary";

export interface Highlight {
  id: string;
  userId: string;
  workId: string;
  chapterId: string | null;
  quote: string;
  note: string | null;
  /** Absent or unknown counts as `loved`. */
  purpose?: HighlightPurpose | (string & {});
  color: string;
  createdAt: InstantValue;
}

export interface NewHighlight {
  workId: string;
  chapterId: string;
  quote: string;
  note?: string;
  purpose: HighlightPurpose;
}

export interface ProgressReport {
  workId: string;
  chapterId: string;
  progress: number;
  chapterPosition: number;
  completedChapter: boolean;
  /** Epoch milliseconds. */
  clientUpdatedAt: number;
}

export interface ReadSessionReport {
  workId: string;
  chapterId: string;
  sessionId: string;
  durationSeconds: number;
  /** Epoch milliseconds. */
  startedAt: number;
}

// ---------------------------------------------------------------------------------------------
// Gamification

export interface Goal {
  yearly: number;
  finishedThisYear: number;
  progress: number;
}

export interface Achievement {
  id: string;
  icon: string;
  title: string;
  description: string;
  unlocked: boolean;
  progress?: { current: number; target: number };
}

export interface PlayerSummary {
  streak: number;
  longestStreak: number;
  totalDaysRead: number;
  level: number;
  achievements: Achievement[];
  goal: Goal;
}

export type LeaderboardMetric = "books" | "points";
export type LeaderboardPeriod = "all" | "month" | "week";

export interface LeaderboardEntry {
  id: string;
  name: string;
  image: FileRef | null;
  rank: number;
  value: number;
}

export interface Leaderboard {
  top: LeaderboardEntry[];
  me: LeaderboardEntry | null;
}

export type ActivityRange = "week" | "month" | "year";

export interface ReadingActivity {
  range: ActivityRange;
  summary: {
    booksInRange: number;
    secondsInRange: number;
    finishedAllTime: number;
    daysReadInYear: number;
    /** `month` counts from January = 0. */
    bestMonth: { year: number; month: number } | null;
  };
  goal: Goal;
  /** Consecutive days, oldest first; `day` counts days since 1 January 1970 (UTC). */
  heatmap: { day: number; seconds: number; sessions: number }[];
  categories: { genre: string; books: number }[];
}

// ---------------------------------------------------------------------------------------------
// Feed

export type PostType = "status" | "review" | "quote" | "milestone";

export interface WorkRef {
  id: string;
  title: string;
  coverUrl: FileRef | null;
  authorId?: string;
}

export interface PostMedia {
  type: "image" | "video";
  url: string;
}

export interface ReplyContext {
  postId: string;
  replyToAuthorName: string | null;
  replyToAuthorUsername: string | null;
  parentPostAuthorName: string | null;
  parentPostAuthorUsername: string | null;
  parentPostExcerpt: string | null;
}

export interface FeedItem {
  id: string;
  /** `reply` for a reply shown in a feed; absent for posts. */
  kind?: "reply";
  type: PostType;
  text: string | null;
  quote: string | null;
  rating: number | null;
  createdAt: InstantValue;
  author: UserSummary;
  work: WorkRef | null;
  metadata: { media?: PostMedia; daysToFinish?: number } | null;
  likeCount: number;
  likedByMe: boolean;
  commentCount: number;
  repostCount: number;
  repostedByMe: boolean;
  bookmarkedByMe: boolean;
  repostedBy?: { id: string; name: string };
  repostComment?: string;
  quotedPost?: {
    id: string;
    author: UserSummary;
    createdAt: InstantValue;
    type: PostType;
    quote: string | null;
    text: string | null;
    work: WorkRef | null;
  };
  quotedComment?: {
    id: string;
    postId: string;
    text: string;
    createdAt: InstantValue;
    author: UserSummary;
  };
  /** Why For You shows the item: `own`, `followed`, `affinity` (with `genre`), `engagement`, … */
  reason?: { kind: string; genre?: string };
  replyContext?: ReplyContext;
}

export interface Comment {
  id: string;
  text: string;
  createdAt: InstantValue;
  author: UserSummary;
  replyToId: string | null;
  replyToAuthorName: string | null;
  likeCount?: number;
  likedByMe?: boolean;
  repostCount?: number;
  repostedByMe?: boolean;
}

export interface Thread {
  post: FeedItem | null;
  comments: Comment[];
}

export interface FeedPageInput {
  limit: number;
  cursor?: string;
}

export interface PostDraft {
  type: "status";
  text?: string;
  workId?: string;
  quotePostId?: string;
  quoteCommentId?: string;
  metadata?: { media: PostMedia };
}

export interface HashtagSuggestion {
  tag: string;
  label: string;
  uses: number;
}

// ---------------------------------------------------------------------------------------------
// Notifications and settings

export interface Notification {
  id: string;
  type: string;
  actor?: UserSummary;
  postId?: string | null;
  commentId?: string | null;
  clubId?: string | null;
  conversationId?: string | null;
  snippet?: string;
  read: boolean;
  createdAt: InstantValue;
  cursor: string;
}

export interface Settings {
  /** Each switch is true when absent. */
  notifyFollows?: boolean;
  notifyLikes?: boolean;
  notifyComments?: boolean;
  notifyClubs?: boolean;
  notifyNewChapters?: boolean;
  notifyAchievements?: boolean;
  /** False when absent. */
  showMature?: boolean;
  /** Language codes; empty means every language. */
  readingLanguages?: string[];
}

export interface Interests {
  all: string[];
  selected: string[];
}

export interface ComplianceStatus {
  policies: {
    outstanding: { document: string; version: string | number }[];
    blocking: boolean;
  };
}

export interface UploadTarget {
  /** Takes one HTTP PUT of the file with `Content-Type` set to its type. */
  url: string;
  /** The stored file's reference, which procedures receive. */
  key: string;
}

// ---------------------------------------------------------------------------------------------
// Clubs and chat

export type ClubRole = "owner" | "moderator" | "member";
export type ClubTheme = "default" | "warm" | "cool" | "forest";
export type ClubVisibility = "public" | "private";

export interface Club {
  id: string;
  name: string;
  members: number;
  blurb: string | null;
  hue: number;
  visibility: ClubVisibility | (string & {});
  isMember: boolean;
  role: ClubRole | null;
  requested: boolean;
  genres: string[];
  currentWork: BookRef | null;
  theme: ClubTheme | (string & {});
}

export type ClubEntry = Pick<
  Club,
  "id" | "name" | "members" | "blurb" | "hue" | "isMember" | "currentWork"
>;

export interface ClubsList {
  joined: ClubEntry[];
  recommended: ClubEntry[];
  popular: ClubEntry[];
}

export interface ClubMember extends UserSummary {
  role: ClubRole | (string & {}) | null;
}

export interface JoinRequest {
  userId: string;
  name: string;
  username: string | null;
  image: FileRef | null;
  createdAt: InstantValue;
  note: string | null;
}

export interface NewClub {
  name: string;
  blurb?: string;
  hue: number;
  visibility: ClubVisibility;
  genres?: string[];
  currentWorkId?: string;
}

export interface ClubChanges {
  clubId: string;
  name?: string;
  /** Null clears. */
  blurb?: string | null;
  hue?: number;
  visibility?: ClubVisibility;
  genres?: string[];
  /** Null clears. */
  currentWorkId?: string | null;
}

export interface ChatMessageMetadata {
  type: "image" | "video" | "audio" | "profile" | "post" | "reply" | (string & {});
  url?: string;
  name?: string;
  durationMs?: number;
  userId?: string;
  username?: string | null;
  image?: FileRef | null;
  postId?: string;
  commentId?: string;
  postType?: PostType;
  text?: string | null;
  quote?: string | null;
  rating?: number | null;
  author?: UserSummary;
  work?: WorkRef | null;
  replyContext?: Omit<ReplyContext, "postId">;
  createdAt?: InstantValue;
}

export interface ChatMessage {
  id: string;
  text: string;
  createdAt: InstantValue;
  author: { id: string; name: string };
  replyToId: string | null;
  /** Emoji to the ids of the users who chose it. */
  reactions: Record<string, string[]>;
  metadata: ChatMessageMetadata | null;
  deleted: boolean;
  editedAt: InstantValue | null;
}

/** Newest page, catch-up page (`since`) or older page (`before`). */
export type MessagePageInput =
  | { limit: number }
  | { limit: number; since: InstantValue | string }
  | { limit: number; before: InstantValue | string };

export interface OutgoingMessage {
  text: string;
  replyToId?: string | null;
  metadata?: ChatMessageMetadata | null;
}

export interface ChatTicket {
  ticket: string;
  expires: InstantValue;
  userId: string;
}

export type DeleteScope = "me" | "everyone";

export interface LastMessage {
  text: string;
  deleted: boolean;
  fromMe: boolean;
  createdAt: InstantValue;
  metadata: { type: string } | null;
  receipt?: "pending" | "failed" | "sent" | "read";
}

export interface Conversation {
  id: string;
  other: UserSummary;
  lastMessage: LastMessage | null;
  lastMessageAt: InstantValue;
  unread: number;
  otherLastReadAt: InstantValue | null;
  pinned: boolean;
  muted: boolean;
  isRequest: boolean;
}

export interface ConversationDetail {
  other: UserSummary & { bio: string | null; joinedAt: InstantValue; mutualFollowers: number };
  blockedByMe: boolean;
  blocked: boolean;
  lastReadAt: InstantValue | null;
}

// ---------------------------------------------------------------------------------------------
// Support

export type TicketStatus = "open" | "in_progress" | "resolved" | "closed";
export type TicketCategory = "support" | "feature_request" | "complaint" | "bug";

export interface Ticket {
  id: string;
  /** Anything else counts as `open`. */
  status: TicketStatus | (string & {});
  category: string;
  subject: string;
  message: string;
  adminResponse?: string;
  createdAt: InstantValue;
}

export interface TicketMessage {
  id: string;
  /** `user` for the reader; anything else is support. */
  senderRole: string;
  senderName: string;
  text: string;
  createdAt: InstantValue;
  attachments: { type: string; url: string; name: string; size: number }[];
}

export interface TicketAttachment {
  type: "image";
  url: string;
  key: string;
  name: string;
  size: number;
  mimeType: string;
}

export interface NewTicket {
  category: TicketCategory;
  subject: string;
  message: string;
  attachments?: TicketAttachment[];
  appVersion: string;
  platform: "desktop" | "web";
}

export interface Faq {
  id: string;
  question: string;
  answer: string;
  category: string;
}
