// Sign-in with a provider: Google always, Apple only inside the desktop shell on macOS. One
// attempt at a time; inside the shell the person finishes in their browser and may cancel.
// Leaving the screen gives up a running attempt.

import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { providerSignInMessage, type SocialProvider, signInWithProvider } from "@/lib/auth";
import { isDesktop } from "@/lib/desktop";
import { platformName } from "@/lib/platform";
import { accentText, FrameButton } from "./auth-frame";

export type ProviderAction = "sign-in" | "sign-up";

export interface ProviderButtonsProps {
  action: ProviderAction;
  /** While set, both buttons are dimmed and a press only reports this text. */
  blockedReason?: string | undefined;
  onError(message: string): void;
}

/** Apple sign-in is offered only inside the shell on macOS; unknown counts as not. */
export function offersApple(): boolean {
  try {
    return isDesktop() && platformName() === "macos";
  } catch {
    return false;
  }
}

function GoogleMark({ className }: { className?: string }) {
  // A four-colour "G" drawn for this button.
  return (
    <svg viewBox="0 0 24 24" className={className} aria-hidden="true">
      <path
        d="M21.6 12.2c0-.7-.1-1.4-.2-2H12v3.8h5.4a4.6 4.6 0 0 1-2 3v2.5h3.2c1.9-1.7 3-4.3 3-7.3Z"
        fill="#4285F4"
      />
      <path
        d="M12 22c2.7 0 5-.9 6.6-2.5l-3.2-2.5c-.9.6-2 1-3.4 1-2.6 0-4.8-1.8-5.6-4.1H3.1v2.6A10 10 0 0 0 12 22Z"
        fill="#34A853"
      />
      <path d="M6.4 13.9a6 6 0 0 1 0-3.8V7.5H3.1a10 10 0 0 0 0 9l3.3-2.6Z" fill="#FBBC05" />
      <path
        d="M12 6c1.5 0 2.8.5 3.8 1.5l2.9-2.9A10 10 0 0 0 3.1 7.5l3.3 2.6C7.2 7.8 9.4 6 12 6Z"
        fill="#EA4335"
      />
    </svg>
  );
}

function AppleMark({ className }: { className?: string }) {
  // A plain apple with a leaf, drawn for this button.
  return (
    <svg viewBox="0 0 24 24" className={className} aria-hidden="true" fill="currentColor">
      <path d="M15.8 2.5c.1 1.2-.4 2.3-1.1 3.1-.8.9-1.9 1.4-2.9 1.3-.1-1.1.4-2.3 1.1-3 .8-.9 2-1.4 2.9-1.4Z" />
      <path d="M19.6 17.2c-.5 1.2-.8 1.7-1.5 2.8-1 1.4-2.3 3.2-4 3.2-1.5 0-1.9-1-3.9-1s-2.5 1-4 1c-1.7 0-3-1.6-4-3C-.4 16.4.1 11 2.9 8.7c1-.8 2.3-1.3 3.5-1.3 1.6 0 2.6 1 4 1 1.3 0 2.1-1 4-1 1.4 0 2.9.8 3.9 2.1-3.4 1.9-2.9 6.7 1.3 7.7Z" />
    </svg>
  );
}

const LABELS = {
  "sign-in": {
    google: "web:auth.social.signInWithGoogle",
    apple: "web:auth.social.signInWithApple",
  },
  "sign-up": {
    google: "web:auth.social.signUpWithGoogle",
    apple: "web:auth.social.signUpWithApple",
  },
} as const;

export function ProviderButtons({ action, blockedReason, onError }: ProviderButtonsProps) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState<SocialProvider | null>(null);
  const attempt = useRef<AbortController | null>(null);
  const desktop = isDesktop();
  const providers: SocialProvider[] = offersApple() ? ["google", "apple"] : ["google"];
  // The latest callback, so that an attempt that ends later reports to the current screen.
  const reportError = useRef(onError);
  reportError.current = onError;

  // Leaving the screen gives up the running attempt.
  useEffect(
    () => () => {
      attempt.current?.abort();
      attempt.current = null;
    },
    [],
  );

  async function start(provider: SocialProvider) {
    if (blockedReason !== undefined) {
      onError(blockedReason);
      return;
    }
    if (attempt.current) return;
    const controller = new AbortController();
    attempt.current = controller;
    setBusy(provider);
    try {
      await signInWithProvider(provider, controller.signal);
      // The page is being replaced (the shell loads /home, a browser goes to the provider).
    } catch (error) {
      if (attempt.current !== controller) return;
      attempt.current = null;
      setBusy(null);
      if (controller.signal.aborted) return;
      const message = providerSignInMessage(error);
      if (message !== null) reportError.current(message);
    }
  }

  function cancel() {
    attempt.current?.abort();
    attempt.current = null;
    setBusy(null);
  }

  const blocked = blockedReason !== undefined;
  return (
    <div className="flex flex-col">
      <div className="my-6 flex items-center gap-3 text-xs text-muted-foreground">
        <span aria-hidden="true" className="h-px flex-1 bg-border" />
        <span>{t("web:auth.social.orContinueWith")}</span>
        <span aria-hidden="true" className="h-px flex-1 bg-border" />
      </div>
      <div className="flex flex-col gap-3">
        {providers.map((provider) => (
          <FrameButton
            key={provider}
            variant="quiet"
            label={t(LABELS[action][provider])}
            icon={provider === "google" ? GoogleMark : AppleMark}
            busy={busy === provider}
            disabled={busy !== null}
            aria-disabled={blocked || undefined}
            className={blocked ? "opacity-[0.55]" : ""}
            onClick={() => void start(provider)}
          />
        ))}
      </div>
      {desktop && busy !== null && (
        <p role="status" className="mt-3 text-center text-sm text-muted-foreground">
          {t("web:auth.social.finishInBrowser")}{" "}
          <button
            type="button"
            onClick={cancel}
            className={`font-semibold underline-offset-2 hover:underline focus-visible:outline-2 focus-visible:outline-[var(--auth-accent)] ${accentText}`}
          >
            {t("common.cancel")}
          </button>
        </p>
      )}
    </div>
  );
}
