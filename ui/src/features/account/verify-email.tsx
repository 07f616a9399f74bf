// After sign-up: the link is in the person's inbox. Resend it (with a cooldown), or carry on
// once it was opened.

import { useNavigate, useSearch } from "@tanstack/react-router";
import { CheckCircle2, Info } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { authClient, dropSessionQuery, useSession } from "@/lib/auth";
import { isDesktop } from "@/lib/desktop";
import { AuthFrame, FooterLink, FrameButton } from "./auth-frame";
import { authFailure, errorNotice, serviceMessage } from "./notices";

/** Seconds before the link can be sent again. */
export const RESEND_COOLDOWN_S = 60;

export function VerifyEmailScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const search = useSearch({ from: "/_auth/verify-email" });
  const session = useSession();
  const desktop = isDesktop();
  const address = search.email ?? session.data?.user.email ?? "";

  const [resending, setResending] = useState(false);
  const [sentAgain, setSentAgain] = useState(false);
  const [cooldown, setCooldown] = useState(0);
  const [checking, setChecking] = useState(false);
  const busy = useRef({ resend: false, check: false });

  // Counts the cooldown down once a second.
  useEffect(() => {
    if (cooldown <= 0) return;
    const timer = setTimeout(() => setCooldown((seconds) => seconds - 1), 1000);
    return () => clearTimeout(timer);
  }, [cooldown]);

  async function resend() {
    if (address === "" || busy.current.resend || cooldown > 0) return;
    busy.current.resend = true;
    setResending(true);
    const failure = await authFailure(() => authClient.sendVerificationEmail({ email: address }));
    busy.current.resend = false;
    setResending(false);
    if (failure) {
      errorNotice(
        t("web:auth.verify.resendFailed"),
        serviceMessage(failure, t("web:auth.serverError")),
      );
      return;
    }
    setSentAgain(true);
    setCooldown(RESEND_COOLDOWN_S);
    toast.success(t("web:auth.verify.resent"), { description: t("web:auth.verify.resentBody") });
  }

  async function carryOn() {
    if (desktop) {
      // The link signed the person in in their browser, not here: they sign in again.
      await navigate({ to: "/sign-in" });
      return;
    }
    if (busy.current.check) return;
    busy.current.check = true;
    setChecking(true);
    try {
      const { data, error } = await authClient.getSession({ disableCookieCache: true });
      if (error) throw new Error(error.message ?? "");
      const user = data?.user;
      if (user?.emailVerified) {
        toast.success(t("web:auth.verify.verified"), {
          description: t("web:auth.verify.verifiedBody"),
        });
        // The guards must see the verified session, not one cached before.
        dropSessionQuery();
        await navigate({ to: "/home" });
      } else if (user) {
        toast.warning(t("web:auth.verify.notYet"), {
          description: t("web:auth.verify.notYetBody"),
        });
      } else {
        toast.info(t("web:auth.verify.signInInstead"), {
          description: t("web:auth.verify.signInInsteadBody"),
        });
        await navigate({ to: "/sign-in" });
      }
    } catch {
      toast.warning(t("web:auth.verify.checkFailed"), {
        description: t("web:auth.verify.checkFailedBody"),
      });
    } finally {
      busy.current.check = false;
      setChecking(false);
    }
  }

  const subtitle = desktop
    ? address
      ? t("web:auth.verify.subtitleDesktop", { email: address })
      : t("web:auth.verify.subtitleDesktopNoEmail")
    : address
      ? t("web:auth.verify.subtitle", { email: address })
      : t("web:auth.verify.subtitleNoEmail");

  return (
    <AuthFrame
      variant="strip"
      title={t("web:auth.verify.title")}
      subtitle={subtitle}
      footer={
        <FooterLink
          prompt={t("web:auth.verify.footerPrompt")}
          action={t("web:auth.verify.footerAction")}
          to="/sign-up"
        />
      }
    >
      <section
        aria-labelledby="verify-how"
        className="mb-6 flex gap-3 rounded-xl border border-border bg-surface-secondary/60 p-4"
      >
        <Info aria-hidden="true" className="mt-0.5 size-5 shrink-0 text-[var(--auth-accent)]" />
        <div>
          <h2 id="verify-how" className="text-sm font-semibold text-foreground">
            {desktop ? t("web:auth.verify.howTitleDesktop") : t("web:auth.verify.howTitle")}
          </h2>
          <p className="mt-1 text-sm text-muted-foreground">
            {desktop ? t("web:auth.verify.howBodyDesktop") : t("web:auth.verify.howBody")}
          </p>
        </div>
      </section>
      {sentAgain && (
        <p
          role="status"
          className="mb-4 flex items-center gap-2 rounded-xl bg-success/15 px-4 py-3 text-sm text-foreground"
        >
          <CheckCircle2 aria-hidden="true" className="size-4 shrink-0 text-success" />
          {t("web:auth.verify.sentAgain")}
        </p>
      )}
      <div className="flex flex-col gap-3">
        <FrameButton
          variant="primary"
          label={desktop ? t("web:auth.verify.continueDesktop") : t("web:auth.verify.continue")}
          busy={checking}
          onClick={() => void carryOn()}
        />
        <FrameButton
          variant="quiet"
          label={
            cooldown > 0
              ? t("web:auth.verify.resendIn", { count: cooldown })
              : t("web:auth.verify.resend")
          }
          busy={resending}
          disabled={cooldown > 0}
          onClick={() => void resend()}
        />
      </div>
    </AuthFrame>
  );
}
