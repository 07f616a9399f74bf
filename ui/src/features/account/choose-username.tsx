// Pick the handle other readers find you by: a suggestion from the service, checked as it is
// typed, saved with Continue.

import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { Check, Loader2, X } from "lucide-react";
import { type FormEvent, useEffect, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { useRpc } from "@/features/shell/context";
import { useAction, useActionWaiting } from "@/lib/query/actions";
import type { RpcClient } from "@/lib/rpc";
import { AuthFrame, accentText, FrameButton } from "./auth-frame";
import { setUsernameAction } from "./username-action";
import {
  filterUsername,
  USERNAME_CHECK_MIN_LENGTH,
  USERNAME_MAX_LENGTH,
  usernameCandidate,
} from "./validation";

export function suggestionQuery(rpc: RpcClient) {
  return {
    queryKey: rpc.profile.suggestUsername.key(),
    queryFn: ({ signal }: { signal: AbortSignal }) => rpc.profile.suggestUsername({ signal }),
  };
}

/** Every distinct candidate is its own cached read. */
export function checkQuery(rpc: RpcClient, username: string) {
  return {
    queryKey: rpc.profile.checkUsername.key({ username }),
    queryFn: ({ signal }: { signal: AbortSignal }) =>
      rpc.profile.checkUsername({ username }, { signal }),
  };
}

export function ChooseUsernameScreen() {
  const { t } = useTranslation();
  const rpc = useRpc();
  const navigate = useNavigate();
  const inputId = useId();
  const messagesId = useId();
  const [text, setText] = useState("");
  const [edited, setEdited] = useState(false);
  const setUsername = useAction(setUsernameAction, rpc);
  const waiting = useActionWaiting(setUsernameAction);
  const saving = setUsername.isPending;

  const suggestion = useQuery(suggestionQuery(rpc));
  const suggested =
    typeof suggestion.data?.username === "string" && suggestion.data.username !== ""
      ? suggestion.data.username
      : null;

  // The suggestion fills the field until the person types in it.
  useEffect(() => {
    if (suggested !== null && !edited) setText(suggested);
  }, [suggested, edited]);

  const candidate = usernameCandidate(text);
  const longEnough = candidate.length >= USERNAME_CHECK_MIN_LENGTH;
  const check = useQuery({ ...checkQuery(rpc, candidate), enabled: longEnough });
  // A cached answer that is being asked again may be out of date: only the answer to the current
  // candidate, with no read running, counts.
  const checking = longEnough && check.isFetching;
  const loading = checking || suggestion.isLoading;
  const answered = longEnough && !checking && check.data !== undefined;
  const available = answered && check.data?.available === true;
  const canSave = available && !saving;

  function change(value: string) {
    setText(filterUsername(value));
    setEdited(true);
  }

  function save(event?: FormEvent) {
    event?.preventDefault();
    if (!canSave) return;
    setUsername.runOnce(
      { username: candidate },
      { onSuccess: () => navigate({ to: "/interests-onboarding" }) },
    );
  }

  const border = answered
    ? available
      ? "border-[var(--auth-accent)]"
      : "border-destructive"
    : "border-input";
  const reason = longEnough && !checking ? check.data?.reason : undefined;

  return (
    <AuthFrame variant="strip" title={t("username.title")} subtitle={t("username.subtitle")}>
      <form noValidate onSubmit={save} className="flex flex-col">
        <label htmlFor={inputId} className="sr-only">
          {t("web:auth.handle.label")}
        </label>
        <div
          data-slot="handle-row"
          data-state={answered ? (available ? "available" : "unavailable") : "neutral"}
          className={`flex h-12 items-center rounded-xl border bg-field/40 ps-4 pe-3 focus-within:ring-2 focus-within:ring-[var(--auth-accent)]/30 ${border}`}
        >
          <span aria-hidden="true" className="text-base text-muted-foreground" dir="ltr">
            @
          </span>
          <input
            id={inputId}
            // The screen exists to fill this one field.
            // biome-ignore lint/a11y/noAutofocus: focused on open by design
            autoFocus
            dir="ltr"
            value={text}
            maxLength={USERNAME_MAX_LENGTH}
            onChange={(event) => change(event.target.value)}
            placeholder={suggestion.isLoading ? "" : t("web:auth.handle.placeholder")}
            autoComplete="username"
            autoCapitalize="none"
            spellCheck={false}
            aria-describedby={messagesId}
            aria-invalid={answered && !available ? true : undefined}
            className="h-full min-w-0 flex-1 bg-transparent px-1 text-base text-foreground outline-none placeholder:text-muted-foreground"
          />
          <span className="flex size-6 items-center justify-center" data-slot="handle-indicator">
            {loading ? (
              <Loader2 aria-hidden="true" className="size-5 animate-spin text-muted-foreground" />
            ) : answered && available ? (
              <Check
                role="img"
                aria-label={t("web:auth.handle.available")}
                className={`size-5 ${accentText}`}
              />
            ) : answered ? (
              <X
                role="img"
                aria-label={t("web:auth.handle.unavailable")}
                className="size-5 text-destructive"
              />
            ) : null}
          </span>
        </div>
        <div id={messagesId} className="mt-2 flex flex-col gap-1 text-sm" aria-live="polite">
          {reason && <p className="text-destructive">{reason}</p>}
          {setUsername.errorTextKey && (
            <p className="text-destructive">
              {t("username.failed")} {t(setUsername.errorTextKey)}
            </p>
          )}
          {waiting && <p className="text-muted-foreground">{t("web:actions.waiting")}</p>}
        </div>
        {suggested !== null && suggested !== candidate && (
          <button
            type="button"
            onClick={() => {
              setText(suggested);
              setEdited(true);
            }}
            className={`mt-1 self-start text-xs font-semibold hover:underline ${accentText}`}
          >
            {t("username.useSuggestion", { name: suggested })}
          </button>
        )}
        <FrameButton
          type="submit"
          className="mt-8"
          label={saving ? t("common.saving") : t("common.continue")}
          busy={saving}
          disabled={!canSave}
        />
      </form>
    </AuthFrame>
  );
}
