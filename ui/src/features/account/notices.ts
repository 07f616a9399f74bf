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
