// Ask for a link to set a new password; the reset itself happens on the service's page.

import { type FormEvent, useState } from "react";
import { useTranslation } from "react-i18next";
import { authClient } from "@/lib/auth";
import { RichText } from "@/lib/i18n";
import { AuthFrame, FooterLink, FrameButton } from "./auth-frame";
import { EmailField } from "./fields";
import { authFailure, errorNotice, serviceMessage } from "./notices";
import { type FieldErrors, hasErrors, type ResetValues, validateReset } from "./validation";

export function ForgotPasswordScreen() {
  const { t } = useTranslation();
  const [email, setEmail] = useState("");
  const [errors, setErrors] = useState<FieldErrors<keyof ResetValues>>({});
  const [submitting, setSubmitting] = useState(false);
  // Once a link went out, the screen stays in its "sent" state.
  const [sentTo, setSentTo] = useState<string | null>(null);

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (submitting) return;
    const found = validateReset({ email });
    setErrors(found);
    if (hasErrors(found)) return;

    setSubmitting(true);
    const address = email.trim();
    const failure = await authFailure(() => authClient.requestPasswordReset({ email: address }));
    setSubmitting(false);
    if (failure) {
      errorNotice(t("web:auth.forgot.failed"), serviceMessage(failure, t("web:auth.serverError")));
      return;
    }
    setSentTo(address);
  }

  const footer = (
    <FooterLink
      prompt={t("web:auth.forgot.footerPrompt")}
      action={t("web:auth.forgot.footerAction")}
      to="/sign-in"
    />
  );

  if (sentTo !== null) {
    return (
      <AuthFrame
        variant="strip"
        title={t("web:auth.forgot.sentTitle")}
        subtitle={t("web:auth.forgot.sentSubtitle", { email: sentTo })}
        footer={footer}
      >
        <p
          role="status"
          className="rounded-xl border border-border bg-surface-secondary/60 p-4 text-sm leading-relaxed text-muted-foreground"
        >
          <RichText
            i18nKey="web:auth.forgot.sentNote"
            components={{ b: <strong className="font-semibold text-foreground" /> }}
          />
        </p>
      </AuthFrame>
    );
  }

  return (
    <AuthFrame
      variant="strip"
      title={t("web:auth.forgot.title")}
      subtitle={t("web:auth.forgot.subtitle")}
      footer={footer}
    >
      <form noValidate onSubmit={(event) => void submit(event)} className="flex flex-col">
        <EmailField value={email} onValueChange={setEmail} issues={errors.email} />
        <FrameButton type="submit" label={t("web:auth.forgot.submit")} busy={submitting} />
      </form>
    </AuthFrame>
  );
}
