// "Sign Out" at the foot of the settings hub: busy while it runs; the service is told, the
// device forgets the session whatever the service answered, and sign-in opens.

import { useNavigate } from "@tanstack/react-router";
import { Loader2, LogOut } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { signOut } from "@/lib/auth";
import { reportError } from "@/lib/report-error";

export function SignOutButton() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  async function run() {
    // A second press while signing out changes nothing.
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await signOut((path) => navigate({ to: path }));
    } catch (error) {
      // Sign-in has opened all the same; what failed on the way is for the crash reporter.
      reportError(error);
    } finally {
      running.current = false;
      if (mounted.current) setBusy(false);
    }
  }

  return (
    <button
      type="button"
      onClick={() => void run()}
      aria-busy={busy || undefined}
      aria-disabled={busy || undefined}
      className="inline-flex h-12 w-full items-center justify-center gap-2 rounded-xl border border-border bg-card px-5 text-sm font-semibold text-destructive hover:bg-accent focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-ring aria-disabled:opacity-60"
    >
      {busy ? (
        <Loader2 aria-hidden="true" className="size-5 animate-spin" />
      ) : (
        <LogOut aria-hidden="true" className="size-5 rtl:-scale-x-100" />
      )}
      <span>{t("auth.signOut")}</span>
    </button>
  );
}
