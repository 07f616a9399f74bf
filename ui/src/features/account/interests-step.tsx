// The last step of sign-up: pick at least one genre to follow.

import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { Loader2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { LoadError } from "@/components/load-error";
import { useRpc } from "@/features/shell/context";
import { interestsQuery } from "@/features/shell/interests";
import { useAction, useActionWaiting } from "@/lib/query/actions";
import { AuthFrame, accentText, FrameButton } from "./auth-frame";
import { GenreChips } from "./genre-chips";
import { setInterestsAction } from "./interests-saves";

/** The interests step is the second of the two account-setup steps. */
export const INTERESTS_STEP = { current: 2, total: 2 } as const;

/**
 * The genres to send: those chosen now, in the order they were first chosen (a genre unticked
 * and ticked again keeps its first place).
 */
export function chosenInOrder(firstChosen: readonly string[], chosen: ReadonlySet<string>) {
  return firstChosen.filter((genre) => chosen.has(genre));
}

export function InterestsStepScreen() {
  const { t } = useTranslation();
  const rpc = useRpc();
  const navigate = useNavigate();
  const interests = useQuery(interestsQuery(rpc));
  const save = useAction(setInterestsAction, rpc, {
    failureNotice: "web:auth.interests.saveFailed",
  });
  const waiting = useActionWaiting(setInterestsAction);
  const saving = save.isPending;

  // Earlier selections are not shown: the choice starts empty.
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set());
  const [firstChosen, setFirstChosen] = useState<string[]>([]);

  function toggle(genre: string) {
    setChosen((current) => {
      const next = new Set(current);
      if (next.has(genre)) next.delete(genre);
      else next.add(genre);
      return next;
    });
    setFirstChosen((order) => (order.includes(genre) ? order : [...order, genre]));
  }

  function submit() {
    if (chosen.size === 0) return;
    // The action refreshes `settings.interests` (which the guard of the signed-in screens
    // reads) before it counts as done; a failure shows its notice and leaves the step as it was.
    save.runOnce(
      { genres: chosenInOrder(firstChosen, chosen) },
      { onSuccess: () => navigate({ to: "/home" }) },
    );
  }

  const header = (
    <div className="mb-3 flex flex-wrap items-baseline justify-between gap-2 text-xs font-semibold uppercase tracking-[0.2em]">
      <span className={accentText}>{t("web:auth.interests.welcome")}</span>
      <span className="text-muted-foreground">{t("web:auth.interests.step", INTERESTS_STEP)}</span>
    </div>
  );

  return (
    <AuthFrame
      variant="strip"
      header={header}
      title={t("web:auth.interests.title")}
      subtitle={t("web:auth.interests.subtitle")}
    >
      {interests.isPending ? (
        <div role="status" className="flex flex-col items-center gap-3 py-12 text-muted-foreground">
          <Loader2 aria-hidden="true" className="size-7 animate-spin" />
          <span className="text-sm">{t("common.loading")}</span>
        </div>
      ) : interests.isError ? (
        <LoadError what={t("web:loadError.what.genres")} onRetry={() => void interests.refetch()} />
      ) : (
        <>
          <GenreChips
            label={t("web:auth.interests.title")}
            genres={interests.data.all}
            isChosen={(genre) => chosen.has(genre)}
            onToggle={toggle}
            disabled={saving}
          />
          <FrameButton
            className="mt-8"
            label={saving ? t("common.saving") : t("web:auth.interests.submit")}
            busy={saving}
            disabled={chosen.size === 0}
            onClick={submit}
          />
          {waiting && (
            <p role="status" className="mt-3 text-center text-sm text-muted-foreground">
              {t("web:actions.waiting")}
            </p>
          )}
        </>
      )}
    </AuthFrame>
  );
}
