// Switching the interface language as an action of the query cache. It needs no network in the
// desktop shell (the texts are the interface's own files), so it never waits; when the texts
// cannot be loaded the language stays as it was and a notice says so.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { changeLanguage, type LanguageCode } from "@/lib/i18n";
import { reportError } from "@/lib/report-error";
import { errorTextKey } from "@/lib/rpc";

/** Starts a switch to `code`; the last one asked for wins. */
export function useLanguageSwitch(): (code: LanguageCode) => void {
  const { t } = useTranslation();
  const change = useMutation({
    mutationKey: ["appearance", "language"],
    mutationFn: (code: LanguageCode) => changeLanguage(code),
    networkMode: "always",
    onError: (error) => {
      reportError(error);
      toast.error(t("web:appearance.languageFailed"), { description: t(errorTextKey(error)) });
    },
  });
  return (code) => change.mutate(code);
}
