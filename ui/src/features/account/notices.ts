// How the account screens word a failed call: the service's message, or the screen's own text.
import { toast } from "sonner";

/** The service's `message` when it is non-empty text, else `fallback`. */
export function serviceMessage(error: unknown, fallback: string): string {
  if (typeof error === "object" && error !== null && "message" in error) {
    const { message } = error as { message: unknown };
    if (typeof message === "string" && message.trim() !== "") return message;
  }
  return fallback;
}

export function errorNotice(title: string, description: string): void {
  toast.error(title, { description });
}

/**
 * Runs one authentication call and gives its failure: the service's error record, an empty
 * record when nothing answered at all (so the screen's own text is shown), or null on success.
 */
export async function authFailure(call: () => Promise<{ error: unknown }>): Promise<unknown> {
  try {
    const { error } = await call();
    return error ?? null;
  } catch {
    return {};
  }
}
