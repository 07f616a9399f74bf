// Sign in with e-mail and password, or with a provider.

import { Link, useNavigate } from "@tanstack/react-router";
import { type FormEvent, useState } from "react";
import { useTranslation } from "react-i18next";
import { authClient, dropSessionQuery } from "@/lib/auth";
import { AuthFrame, accentText, FooterLink, FrameButton } from "./auth-frame";
import { EmailField, PasswordField } from "./fields";
import { authFailure, errorNotice, serviceMessage } from "./notices";
import { ProviderButtons } from "./provider-buttons";
import { type FieldErrors, hasErrors, type SignInValues, validateSignIn } from "./validation";

const EMPTY: SignInValues = { email: "", password: "" };

export function SignInScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [values, setValues] = useState<SignInValues>(EMPTY);
  const [errors, setErrors] = useState<FieldErrors<keyof SignInValues>>({});
  const [submitting, setSubmitting] = useState(false);

  const set = (field: keyof SignInValues) => (value: string) =>
    setValues((current) => ({ ...current, [field]: value }));

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (submitting) return;
    const found = validateSignIn(values);
    setErrors(found);
    if (hasErrors(found)) return;

    setSubmitting(true);
    const failure = await authFailure(() =>
      authClient.signInEmail({ email: values.email.trim(), password: values.password }),
    );
    setSubmitting(false);
    if (failure) {
      errorNotice(
        t("web:auth.signIn.failed"),
        serviceMessage(failure, t("web:auth.signIn.failedBody")),
      );
      return;
    }
    setValues(EMPTY);
    // A session read cached before signing in must not send the guard back here.
    dropSessionQuery();
    await navigate({ to: "/home" });
  }

  return (
    <AuthFrame
      variant="full"
      title={t("web:auth.signIn.title")}
      subtitle={t("web:auth.signIn.subtitle")}
      footer={
        <FooterLink
          prompt={t("web:auth.signIn.footerPrompt")}
          action={t("web:auth.signIn.footerAction")}
          to="/sign-up"
        />
      }
    >
      <form noValidate onSubmit={(event) => void submit(event)} className="flex flex-col">
        <EmailField value={values.email} onValueChange={set("email")} issues={errors.email} />
        <PasswordField
          label={t("web:auth.fields.password")}
          autoComplete="current-password"
          value={values.password}
          onValueChange={set("password")}
          issues={errors.password}
        />
        <FrameButton type="submit" label={t("web:auth.signIn.submit")} busy={submitting} />
      </form>
      <ProviderButtons
        action="sign-in"
        onError={(message) => errorNotice(t("web:auth.signIn.failed"), message)}
      />
      <Link
        to="/forgot-password"
        className={`mt-6 self-center text-sm font-semibold hover:underline ${accentText}`}
      >
        {t("web:auth.signIn.forgot")}
      </Link>
    </AuthFrame>
  );
}
