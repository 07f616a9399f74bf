// The genres a reader follows, changed from the settings: at least one, at most twenty, each
// click saved at once.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { type ReactNode, useState } from "react";
import { useTranslation } from "react-i18next";
import { LoadError } from "@/components/load-error";
import { PageHeader } from "@/components/page-header";
import { useRpc } from "@/features/shell/context";
import { interestsQuery } from "@/features/shell/interests";
import { useAction, useActionWaiting } from "@/lib/query/actions";
import type { Interests } from "@/lib/rpc";
import { GenreChipPlaceholders, GenreChips } from "./genre-chips";
import { setInterestsAction } from "./interests-saves";

export const MIN_INTERESTS = 1;
export const MAX_INTERESTS = 20;

export type InterestsClick = { refused: "keepOne" | "max" } | { save: string[] };

/** What a click on `genre` does to the followed list: refused, or the new list to save. */
export function clickInterest(selected: readonly string[], genre: string): InterestsClick {
  if (selected.includes(genre)) {
    if (selected.length <= MIN_INTERESTS) return { refused: "keepOne" };
    return { save: selected.filter((g) => g !== genre) };
  }
  if (selected.length >= MAX_INTERESTS) return { refused: "max" };
  return { save: [...selected, genre] };
}

export function InterestsSettingsScreen() {
  const { t } = useTranslation();
  const rpc = useRpc();
  const queryClient = useQueryClient();
  const interestsKey = rpc.settings.interests.key();
  const interests = useQuery(interestsQuery(rpc));
  const [refusal, setRefusal] = useState<"keepOne" | "max" | null>(null);
  const save = useAction(setInterestsAction, rpc);
  const waiting = useActionWaiting(setInterestsAction);

  function click(genre: string) {
    // The cache, not this render: a change made a moment ago may not have been drawn yet.
    const selected =
      queryClient.getQueryData<Interests>(interestsKey)?.selected ?? interests.data?.selected ?? [];
    const outcome = clickInterest(selected, genre);
    if ("refused" in outcome) {
      setRefusal(outcome.refused);
      return;
    }
    setRefusal(null);
    save.run({ genres: outcome.save });
  }

  let body: ReactNode;
  if (interests.data) {
    const selected = new Set(interests.data.selected);
    body = (
      <>
        <GenreChips
          label={t("account.interests")}
          genres={interests.data.all}
          isChosen={(genre) => selected.has(genre)}
          onToggle={click}
        />
        <p role="status" className="mt-4 min-h-5 text-sm text-muted-foreground">
          {refusal === "keepOne" && t("web:settingsPage.interests.keepOne")}
          {refusal === "max" && t("web:settingsPage.interests.max", { max: MAX_INTERESTS })}
          {refusal === null && waiting && t("web:actions.waiting")}
        </p>
      </>
    );
  } else if (interests.isError) {
    body = (
      <LoadError what={t("web:loadError.what.genres")} onRetry={() => void interests.refetch()} />
    );
  } else {
    body = <GenreChipPlaceholders />;
  }

  return (
    <>
      <PageHeader title={t("account.interests")} description={t("account.interestsHint")} />
      <div className="mx-auto w-full max-w-2xl p-6">{body}</div>
    </>
  );
}
