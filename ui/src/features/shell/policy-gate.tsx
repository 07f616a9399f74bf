// The policy gate around every signed-in screen: when the service reports policy documents the
// person has not accepted yet, a blocking dialog or a small floating card asks them to.

import { useQuery } from "@tanstack/react-query";
import { FileText, LoaderCircle, X } from "lucide-react";
import { Dialog } from "radix-ui";
import { type ReactNode, useState } from "react";
import { useTranslation } from "react-i18next";
import { primaryButton } from "@/components/buttons";
import { useOffline } from "@/lib/connectivity";
import { openExternal } from "@/lib/open-external";
import { useAction } from "@/lib/query/actions";
import { isUnauthorized } from "@/lib/query/failure-handler";
import { type ComplianceStatus, isCancellation, type RpcClient } from "@/lib/rpc";
import { useRpc } from "./context";
import { legalAddress } from "./nav-rail";
import { acceptPoliciesAction, complianceStatusKey, type Outstanding } from "./policy-accept";

export { complianceStatusKey } from "./policy-accept";

/**
 * Reads the status; a failed read counts as no status (kept a minute before it is asked again).
 * A refused session still fails, so that the cache's failure handling ends it.
 */
export async function readStatus(
  rpc: RpcClient,
  signal?: AbortSignal,
): Promise<ComplianceStatus | null> {
  try {
    return await rpc.compliance.status({}, signal ? { signal } : undefined);
  } catch (error) {
    if (isCancellation(error, signal) || isUnauthorized(error)) throw error;
    return null;
  }
}

function documentLabel(document: string): "compliance.privacy" | "compliance.terms" {
  return document === "privacy" ? "compliance.privacy" : "compliance.terms";
}

function useAcceptAction(outstanding: Outstanding) {
  const action = useAction(acceptPoliciesAction, useRpc());
  // Further presses while an answer is being sent are ignored.
  return { accept: () => action.runOnce(outstanding), busy: action.isPending };
}

function BlockingDialog({ outstanding }: { outstanding: Outstanding }) {
  const { t } = useTranslation();
  const { accept, busy } = useAcceptAction(outstanding);
  return (
    <Dialog.Root open>
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/50" />
        <Dialog.Content
          onEscapeKeyDown={(event) => event.preventDefault()}
          onPointerDownOutside={(event) => event.preventDefault()}
          onInteractOutside={(event) => event.preventDefault()}
          className="fixed start-1/2 top-1/2 z-50 flex w-[min(28rem,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 flex-col gap-4 rounded-2xl border border-border bg-popover p-6 text-popover-foreground shadow-xl rtl:translate-x-1/2"
        >
          <FileText aria-hidden="true" className="size-8 text-primary-text" strokeWidth={1.5} />
          <Dialog.Title className="text-lg font-semibold">
            {t("web:settingsPage.policy.title")}
          </Dialog.Title>
          <Dialog.Description className="text-sm text-muted-foreground">
            {t("web:settingsPage.policy.body")}
          </Dialog.Description>
          <ul className="flex flex-col gap-2">
            {outstanding.map((policy) => (
              <li key={policy.document}>
                <button
                  type="button"
                  onClick={() => void openExternal(legalAddress(policy.document))}
                  className="flex w-full items-center gap-3 rounded-lg border border-border px-3 py-2 text-start text-sm font-medium hover:bg-accent"
                >
                  <FileText aria-hidden="true" className="size-4 text-muted-foreground" />
                  {t(documentLabel(policy.document))}
                </button>
              </li>
            ))}
          </ul>
          <button type="button" className={primaryButton} aria-busy={busy} onClick={accept}>
            {busy && <LoaderCircle aria-hidden="true" className="size-4 animate-spin" />}
            {t("web:settingsPage.policy.accept")}
          </button>
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}

function PolicyCard({ outstanding }: { outstanding: Outstanding }) {
  const { t } = useTranslation();
  const { accept } = useAcceptAction(outstanding);
  const [dismissed, setDismissed] = useState(false);
  if (dismissed) return null;
  const first = outstanding[0]?.document ?? "privacy";
  return (
    <section
      aria-label={t("web:settingsPage.policy.title")}
      data-slot="policy-card"
      className="fixed bottom-6 start-1/2 z-30 flex w-[min(24rem,calc(100vw-2rem))] -translate-x-1/2 items-start gap-3 rounded-xl border border-border bg-popover p-4 text-popover-foreground shadow-lg rtl:translate-x-1/2"
    >
      <FileText aria-hidden="true" className="mt-0.5 size-5 shrink-0 text-primary-text" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-semibold">{t("web:settingsPage.policy.title")}</p>
        <a
          href={legalAddress(first)}
          className="text-sm text-primary-text underline-offset-2 hover:underline"
          onClick={(event) => {
            event.preventDefault();
            void openExternal(legalAddress(first));
          }}
        >
          {t("web:settingsPage.policy.noticeBody")}
        </a>
      </div>
      <button
        type="button"
        aria-label={t("common.dismiss")}
        className="inline-flex size-7 shrink-0 items-center justify-center rounded-full hover:bg-accent"
        onClick={() => {
          setDismissed(true);
          accept();
        }}
      >
        <X aria-hidden="true" className="size-4" />
      </button>
    </section>
  );
}

export function PolicyGate({ children }: { children: ReactNode }) {
  const rpc = useRpc();
  const offline = useOffline();
  const { data } = useQuery({
    queryKey: complianceStatusKey,
    queryFn: ({ signal }) => readStatus(rpc, signal),
  });
  const outstanding = data?.policies.outstanding ?? [];
  const show = !offline && outstanding.length > 0;
  return (
    <>
      {children}
      {show &&
        (data?.policies.blocking ? (
          <BlockingDialog outstanding={outstanding} />
        ) : (
          <PolicyCard outstanding={outstanding} />
        ))}
    </>
  );
}
