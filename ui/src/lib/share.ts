// The sharing helper: the system share sheet with a text and a link where the webview offers
// one; otherwise (or when the sheet fails for another reason than the person closing it) the
// text, a space and the link go to the clipboard and the caller shows "Copied".

export type ShareOutcome = "shared" | "cancelled" | "copied";

export interface SharePlatform {
  share?: (data: { text: string; url: string }) => Promise<void>;
  copy(text: string): Promise<void>;
}

function browserPlatform(): SharePlatform {
  const nav = typeof navigator === "undefined" ? undefined : navigator;
  return {
    ...(typeof nav?.share === "function" ? { share: (data) => nav.share(data) } : {}),
    copy: async (text) => {
      if (!nav?.clipboard) throw new Error("No clipboard");
      await nav.clipboard.writeText(text);
    },
  };
}

function isUserCancel(error: unknown): boolean {
  return error instanceof Error && error.name === "AbortError";
}

/** Shares `text` with `url`. Rejects when neither the sheet nor the clipboard took it. */
export async function shareLink(
  text: string,
  url: string,
  platform: SharePlatform = browserPlatform(),
): Promise<ShareOutcome> {
  if (platform.share) {
    try {
      await platform.share({ text, url });
      return "shared";
    } catch (error) {
      if (isUserCancel(error)) return "cancelled";
    }
  }
  await platform.copy(`${text} ${url}`.trim());
  return "copied";
}
