// Create an account with name, e-mail and password, or with a provider once the policies are
// accepted.

import { useNavigate } from "@tanstack/react-router";
import { type FormEvent, type MouseEvent, type ReactNode, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { authClient } from "@/lib/auth";
import { config } from "@/lib/config";
import { isDesktop } from "@/lib/desktop";
import { RichText } from "@/lib/i18n";
import { openExternal } from "@/lib/open-external";
import { AuthFrame, accentText, FooterLink, FrameButton } from "./auth-frame";
import { EmailField, FieldError, PasswordField, TextField, useFieldError } from "./fields";
import { authFailure, errorNotice, serviceMessage } from "./notices";
import { ProviderButtons } from "./provider-buttons";
import { StrengthMeter } from "./strength-meter";
import { type FieldErrors, hasErrors, type SignUpValues, validateSignUp } from "./validation";

const EMPTY: SignUpValues = {
  name: "",
  email: "",
  password: "",
  confirmPassword: "",
  acceptedPolicies: false,
};

/** A legal document on the service's site: SERVER_URL without its trailing slash, `/legal/…`. */
export function legalAddress(document: "privacy" | "terms"): string {
  return `${config.SERVER_URL.replace(/\/$/, "")}/legal/${document}`;
}

function LegalLink({
  document,
  children,
}: {
  document: "privacy" | "terms";
  children?: ReactNode;
}) {
  const href = legalAddress(document);
  return (
    <a
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      className={`font-semibold underline underline-offset-2 ${accentText}`}
      onClick={(event: MouseEvent) => {
        event.preventDefault();
        void openExternal(href);
      }}
    >
      {children}
    </a>
  );
}

function PolicyBox({
  checked,
  onChange,
  error,
}: {
  checked: boolean;
  onChange(value: boolean): void;
  error: string | undefined;
}) {
  const { t } = useTranslation();
  const labelId = useId();
  const noteId = useId();
  return (
    <div className="mb-6 rounded-xl border border-border bg-surface-secondary/60 p-4">
      <div className="flex items-start gap-3">
        <input
          id="accept-policies"
          type="checkbox"
          checked={checked}
          onChange={(event) => onChange(event.target.checked)}
          aria-labelledby={labelId}
          aria-describedby={noteId}
          aria-invalid={error ? true : undefined}
          className="mt-0.5 size-5 shrink-0 accent-[var(--auth-accent)]"
        />
        {/* Not a label element: its links must open their documents, not tick the box. A
            click on the plain text still ticks it, as a label's would. */}
        {/* biome-ignore lint/a11y/useKeyWithClickEvents: the checkbox itself takes the keyboard */}
        <p
          id={labelId}
          className="m-0 cursor-default text-sm text-foreground"
          onClick={(event) => {
            if (!(event.target as Element).closest("a")) onChange(!checked);
          }}
        >
          <RichText
            i18nKey="web:auth.policy.agreement"
            components={{
              privacy: <LegalLink document="privacy" />,
              terms: <LegalLink document="terms" />,
            }}
          />
        </p>
      </div>
      {error ? (
        <FieldError id={noteId} text={error} />
      ) : (
        <p id={noteId} className="mt-1.5 text-xs text-muted-foreground">
          {t("web:auth.policy.ageNote")}
        </p>
      )}
    </div>
  );
}

export function SignUpScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [values, setValues] = useState<SignUpValues>(EMPTY);
  const [errors, setErrors] = useState<FieldErrors<keyof SignUpValues>>({});
  const [submitting, setSubmitting] = useState(false);
  const policyError = useFieldError(errors.acceptedPolicies);

  const set = (field: Exclude<keyof SignUpValues, "acceptedPolicies">) => (value: string) =>
    setValues((current) => ({ ...current, [field]: value }));

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (submitting) return;
    const found = validateSignUp(values);
    setErrors(found);
    if (hasErrors(found)) return;

    setSubmitting(true);
    const email = values.email.trim();
    const failure = await authFailure(() =>
      authClient.signUpEmail({ name: values.name.trim(), email, password: values.password }),
    );
    setSubmitting(false);
    if (failure) {
      errorNotice(
        t("web:auth.signUp.failed"),
        serviceMessage(failure, t("web:auth.signUp.failedBody")),
      );
      return;
    }
    setValues(EMPTY);
    toast.success(t("web:auth.signUp.created"), {
      description: isDesktop()
        ? t("web:auth.signUp.createdBodyDesktop")
        : t("web:auth.signUp.createdBody"),
    });
    await navigate({ to: "/verify-email", search: { email } });
  }

  return (
    <AuthFrame
      variant="full"
      title={t("web:auth.signUp.title")}
      subtitle={t("web:auth.signUp.subtitle")}
      footer={
        <FooterLink
          prompt={t("web:auth.signUp.footerPrompt")}
          action={t("web:auth.signUp.footerAction")}
          to="/sign-in"
        />
      }
    >
      <form noValidate onSubmit={(event) => void submit(event)} className="flex flex-col">
        <TextField
          label={t("web:auth.fields.name")}
          placeholder={t("web:auth.fields.namePlaceholder")}
          autoComplete="name"
          value={values.name}
          onValueChange={set("name")}
          issues={errors.name}
        />
        <EmailField value={values.email} onValueChange={set("email")} issues={errors.email} />
        <PasswordField
          label={t("web:auth.fields.password")}
          autoComplete="new-password"
          value={values.password}
          onValueChange={set("password")}
          issues={errors.password}
        >
          <StrengthMeter password={values.password} />
        </PasswordField>
        <PasswordField
          label={t("web:auth.fields.confirmPassword")}
          autoComplete="new-password"
          value={values.confirmPassword}
          onValueChange={set("confirmPassword")}
          issues={errors.confirmPassword}
        />
        <PolicyBox
          checked={values.acceptedPolicies}
          onChange={(acceptedPolicies) =>
            setValues((current) => ({ ...current, acceptedPolicies }))
          }
          error={policyError}
        />
        <FrameButton type="submit" label={t("web:auth.signUp.submit")} busy={submitting} />
      </form>
      <ProviderButtons
        action="sign-up"
        blockedReason={
          values.acceptedPolicies ? undefined : t("web:auth.validation.acceptPolicies")
        }
        onError={(message) => errorNotice(t("web:auth.signUp.socialFailed"), message)}
      />
    </AuthFrame>
  );
}
