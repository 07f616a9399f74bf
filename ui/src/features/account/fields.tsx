// The account forms' fields: a label, the input, and the first failing rule's message under it.

import { Eye, EyeOff } from "lucide-react";
import { type InputHTMLAttributes, type ReactNode, useId, useState } from "react";
import { useTranslation } from "react-i18next";
import type { TextKey } from "@/lib/i18n";
import { type FieldIssue, formErrorText } from "./validation";

export const inputClass =
  "h-12 w-full rounded-xl border border-input bg-field/40 px-4 text-base text-foreground outline-none placeholder:text-muted-foreground focus-visible:border-[var(--auth-accent)] focus-visible:ring-2 focus-visible:ring-[var(--auth-accent)]/30 aria-[invalid=true]:border-destructive";

/** The message of the first failing rule, translated; nothing when the field is in order. */
export function useFieldError(issues: FieldIssue[] | undefined): string | undefined {
  const { t } = useTranslation();
  const key = formErrorText(issues);
  return key === undefined ? undefined : t(key as TextKey);
}

export function FieldError({ id, text }: { id: string; text: string | undefined }) {
  if (!text) return null;
  return (
    <p id={id} className="mt-1.5 text-sm text-destructive">
      {text}
    </p>
  );
}

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "id">;

export interface TextFieldProps extends InputProps {
  label: string;
  value: string;
  onValueChange(value: string): void;
  issues?: FieldIssue[] | undefined;
  /** Content after the input inside the field's box (the eye button). */
  trailing?: ReactNode;
  children?: ReactNode;
}

export function TextField({
  label,
  value,
  onValueChange,
  issues,
  trailing,
  children,
  className = "",
  ...input
}: TextFieldProps) {
  const id = useId();
  const errorId = `${id}-error`;
  const error = useFieldError(issues);
  return (
    <div className="mb-5 flex flex-col">
      <label htmlFor={id} className="mb-1.5 text-sm font-medium text-foreground">
        {label}
      </label>
      <div className="relative">
        <input
          {...input}
          id={id}
          value={value}
          onChange={(event) => onValueChange(event.target.value)}
          aria-invalid={error ? true : undefined}
          aria-describedby={error ? errorId : undefined}
          className={`${inputClass} ${trailing ? "pe-12" : ""} ${className}`}
        />
        {trailing && <div className="absolute inset-y-0 end-1 flex items-center">{trailing}</div>}
      </div>
      {children}
      <FieldError id={errorId} text={error} />
    </div>
  );
}

export interface PasswordFieldProps extends Omit<TextFieldProps, "type" | "trailing"> {
  autoComplete: "current-password" | "new-password";
}

/** A masked field with an eye button at its end that shows or hides the text. */
export function PasswordField(props: PasswordFieldProps) {
  const { t } = useTranslation();
  const [shown, setShown] = useState(false);
  const toggleLabel: TextKey = shown
    ? "web:auth.fields.hidePassword"
    : "web:auth.fields.showPassword";
  return (
    <TextField
      placeholder="••••••••"
      {...props}
      type={shown ? "text" : "password"}
      trailing={
        <button
          type="button"
          aria-label={t(toggleLabel)}
          aria-pressed={shown}
          onClick={() => setShown((value) => !value)}
          className="inline-flex size-10 items-center justify-center rounded-lg text-muted-foreground hover:text-foreground focus-visible:outline-2 focus-visible:outline-[var(--auth-accent)]"
        >
          {shown ? (
            <EyeOff aria-hidden="true" className="size-5" />
          ) : (
            <Eye aria-hidden="true" className="size-5" />
          )}
        </button>
      }
    />
  );
}

/** The e-mail field of every form: the e-mail input with its autofill hint and an example. */
export function EmailField(
  props: Omit<TextFieldProps, "label" | "type" | "autoComplete" | "placeholder">,
) {
  const { t } = useTranslation();
  return (
    <TextField
      label={t("account.email")}
      type="email"
      inputMode="email"
      autoComplete="email"
      placeholder={t("web:auth.fields.emailPlaceholder")}
      spellCheck={false}
      {...props}
    />
  );
}
