// The rules the account forms check before anything reaches the service: the field rules in
// their order, the e-mail address rule, the password strength score, the username filter and
// how a field's error becomes its text.

import type { TextKey } from "@/lib/i18n";

/**
 * A local part of atoms (letters, digits, `_`, `'`, `+`, `-`) joined by single dots whose last
 * character is not an apostrophe, the at sign, then labels that start with a letter or digit,
 * each ending with a dot, and at least two letters.
 */
const EMAIL_PATTERN =
  /^[A-Za-z0-9_'+-]+(?:\.[A-Za-z0-9_'+-]+)*(?<!')@(?:[A-Za-z0-9][A-Za-z0-9-]*\.)+[A-Za-z]{2,}$/;

/** Whether `text` (already trimmed) is an e-mail address. */
export function isEmailAddress(text: string): boolean {
  return EMAIL_PATTERN.test(text);
}

/** A failed rule: the key of its message. */
export interface FieldIssue {
  message: TextKey;
}

/** Every failing rule of each field, in the order the rules are checked. */
export type FieldErrors<F extends string> = Partial<Record<F, FieldIssue[]>>;

type Rule<V> = { fails(values: V): boolean; message: TextKey };

function check<V, F extends string>(
  values: V,
  rules: ReadonlyArray<readonly [F, Rule<V>]>,
): FieldErrors<F> {
  const errors: FieldErrors<F> = {};
  for (const [field, rule] of rules) {
    if (!rule.fails(values)) continue;
    const list = errors[field] ?? [];
    list.push({ message: rule.message });
    errors[field] = list;
  }
  return errors;
}

export function hasErrors(errors: FieldErrors<string>): boolean {
  return Object.values(errors).some((list) => Array.isArray(list) && list.length > 0);
}

const emailRules = <V extends { email: string }>() =>
  [
    [
      "email",
      { fails: (v: V) => v.email.trim().length < 1, message: "web:auth.validation.emailRequired" },
    ],
    [
      "email",
      {
        // Only an address that is there can be malformed.
        fails: (v: V) => v.email.trim().length >= 1 && !isEmailAddress(v.email.trim()),
        message: "web:auth.validation.emailInvalid",
      },
    ],
  ] as const;

const passwordRequired = <V extends { password: string }>() =>
  [
    "password",
    { fails: (v: V) => v.password.length < 1, message: "web:auth.validation.passwordRequired" },
  ] as const;

export interface SignInValues {
  email: string;
  password: string;
}

export function validateSignIn(values: SignInValues): FieldErrors<keyof SignInValues> {
  return check(values, [...emailRules<SignInValues>(), passwordRequired<SignInValues>()]);
}

export interface SignUpValues {
  name: string;
  email: string;
  password: string;
  confirmPassword: string;
  acceptedPolicies: boolean;
}

export const MIN_PASSWORD_LENGTH = 8;

export function validateSignUp(values: SignUpValues): FieldErrors<keyof SignUpValues> {
  type V = SignUpValues;
  const errors = check<V, keyof V>(values, [
    [
      "name",
      { fails: (v) => v.name.trim().length < 1, message: "web:auth.validation.nameRequired" },
    ],
    [
      "name",
      {
        fails: (v) => v.name.trim().length >= 1 && v.name.trim().length < 2,
        message: "web:auth.validation.nameTooShort",
      },
    ],
    ...emailRules<V>(),
    passwordRequired<V>(),
    [
      "password",
      {
        fails: (v) => v.password.length >= 1 && v.password.length < MIN_PASSWORD_LENGTH,
        message: "web:auth.validation.passwordTooShort",
      },
    ],
    [
      "confirmPassword",
      {
        fails: (v) => v.confirmPassword.length < 1,
        message: "web:auth.validation.confirmRequired",
      },
    ],
    [
      "acceptedPolicies",
      { fails: (v) => !v.acceptedPolicies, message: "web:auth.validation.acceptPolicies" },
    ],
  ]);
  // Whether the two passwords agree is asked only once every field above is in order.
  if (!hasErrors(errors) && values.confirmPassword !== values.password) {
    errors.confirmPassword = [{ message: "web:auth.validation.passwordsDontMatch" }];
  }
  return errors;
}

export interface ResetValues {
  email: string;
}

export function validateReset(values: ResetValues): FieldErrors<keyof ResetValues> {
  return check(values, emailRules<ResetValues>());
}

/**
 * The text of a form error: a text as it is; a list, the first element that yields a text; a
 * record, its `message` when that is text; anything else, nothing.
 */
export function formErrorText(error: unknown): string | undefined {
  if (typeof error === "string") return error;
  if (Array.isArray(error)) {
    for (const element of error) {
      const text = formErrorText(element);
      if (text !== undefined) return text;
    }
    return undefined;
  }
  if (typeof error === "object" && error !== null && "message" in error) {
    const { message } = error as { message: unknown };
    return typeof message === "string" ? message : undefined;
  }
  return undefined;
}

export type StrengthScore = 0 | 1 | 2 | 3 | 4;

/**
 * 0 for an empty password; otherwise a point each for 8 or more characters, an upper-case
 * letter, a digit and a character that is neither an ASCII letter nor a digit.
 */
export function passwordStrength(password: string): StrengthScore {
  if (password.length === 0) return 0;
  let score = 0;
  if (password.length >= MIN_PASSWORD_LENGTH) score += 1;
  if (/[A-Z]/.test(password)) score += 1;
  if (/[0-9]/.test(password)) score += 1;
  if (/[^A-Za-z0-9]/.test(password)) score += 1;
  return Math.min(score, 4) as StrengthScore;
}

/** The label and colour of each score above 0. */
export const STRENGTH_LEVELS: Readonly<
  Record<Exclude<StrengthScore, 0>, { label: TextKey; colour: string }>
> = {
  1: { label: "web:auth.strength.weak", colour: "#EF4444" },
  2: { label: "web:auth.strength.fair", colour: "#F97316" },
  3: { label: "web:auth.strength.good", colour: "#EAB308" },
  4: { label: "web:auth.strength.strong", colour: "#22C55E" },
};

export const USERNAME_MAX_LENGTH = 20;
/** Candidates shorter than this are not checked with the service. */
export const USERNAME_CHECK_MIN_LENGTH = 3;

/** What the username field keeps of a change: A–Z, a–z, 0–9 and `_`, lower-cased. */
export function filterUsername(text: string): string {
  return text
    .replace(/[^A-Za-z0-9_]/g, "")
    .toLowerCase()
    .slice(0, USERNAME_MAX_LENGTH);
}

/** The username the field proposes: its text trimmed and lower-cased. */
export function usernameCandidate(text: string): string {
  return text.trim().toLowerCase();
}
