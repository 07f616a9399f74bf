import { describe, expect, it } from "vitest";
import {
  filterUsername,
  formErrorText,
  isEmailAddress,
  passwordStrength,
  type SignUpValues,
  STRENGTH_LEVELS,
  usernameCandidate,
  validateReset,
  validateSignIn,
  validateSignUp,
} from "./validation";

/** The message each field would show: the first failing rule's. */
function shown(errors: Record<string, unknown>) {
  return Object.fromEntries(
    Object.entries(errors)
      .map(([field, issues]) => [field, formErrorText(issues)])
      .filter(([, text]) => text !== undefined),
  );
}

const good: SignUpValues = {
  name: "Ada Obi",
  email: "ada@example.com",
  password: "correct horse",
  confirmPassword: "correct horse",
  acceptedPolicies: true,
};

describe("sign-up rules, first failing rule per field", () => {
  it.each<{ case: string; values: Partial<SignUpValues>; expected: Record<string, string> }>([
    { case: "everything in order", values: {}, expected: {} },
    {
      case: "an empty form",
      values: { name: "", email: "", password: "", confirmPassword: "", acceptedPolicies: false },
      expected: {
        name: "web:auth.validation.nameRequired",
        email: "web:auth.validation.emailRequired",
        password: "web:auth.validation.passwordRequired",
        confirmPassword: "web:auth.validation.confirmRequired",
        acceptedPolicies: "web:auth.validation.acceptPolicies",
      },
    },
    {
      case: "a name of spaces is missing, not short",
      values: { name: "   " },
      expected: { name: "web:auth.validation.nameRequired" },
    },
    {
      case: "one letter inside spaces is too short",
      values: { name: " A " },
      expected: { name: "web:auth.validation.nameTooShort" },
    },
    {
      case: "a malformed address",
      values: { email: "ada@example" },
      expected: { email: "web:auth.validation.emailInvalid" },
    },
    {
      case: "a short password (confirmation equal)",
      values: { password: "abc", confirmPassword: "abc" },
      expected: { password: "web:auth.validation.passwordTooShort" },
    },
    {
      case: "a password of spaces counts as typed",
      values: { password: "        ", confirmPassword: "        " },
      expected: {},
    },
    {
      case: "different passwords",
      values: { confirmPassword: "correct horsE" },
      expected: { confirmPassword: "web:auth.validation.passwordsDontMatch" },
    },
    {
      case: "different passwords are not compared while another field fails",
      values: { confirmPassword: "other", acceptedPolicies: false },
      expected: { acceptedPolicies: "web:auth.validation.acceptPolicies" },
    },
  ])("$case", ({ values, expected }) => {
    expect(shown(validateSignUp({ ...good, ...values }))).toEqual(expected);
  });

  it("lists every failing rule of a field in order", () => {
    // An empty e-mail fails "required" only; the address rule needs something to check.
    expect(validateSignUp({ ...good, email: "" }).email).toEqual([
      { message: "web:auth.validation.emailRequired" },
    ]);
  });
});

describe("sign-in and reset rules", () => {
  it.each([
    {
      values: { email: "", password: "" },
      expected: {
        email: "web:auth.validation.emailRequired",
        password: "web:auth.validation.passwordRequired",
      },
    },
    // Sign-in has no length rule for the password.
    { values: { email: "  ada@example.com  ", password: "x" }, expected: {} },
    {
      values: { email: "ada@@example.com", password: "x" },
      expected: { email: "web:auth.validation.emailInvalid" },
    },
  ])("sign-in $values.email", ({ values, expected }) => {
    expect(shown(validateSignIn(values))).toEqual(expected);
  });

  it("the reset form checks the e-mail as sign-in does, trimmed", () => {
    expect(shown(validateReset({ email: " ada@example.com " }))).toEqual({});
    expect(shown(validateReset({ email: "  " }))).toEqual({
      email: "web:auth.validation.emailRequired",
    });
  });
});

describe("e-mail address rule", () => {
  it.each([
    "ada@example.com",
    "ada.obi@example.com",
    "o'brien@example.ng",
    "first+tag@mail.example.co.za",
    "a_b-c@sub-domain.example.org",
    "A1@X9.IO",
    "x@1example.com",
  ])("accepts %s", (address) => {
    expect(isEmailAddress(address)).toBe(true);
  });

  it.each([
    ["two dots in a row", "ada..obi@example.com"],
    ["a local part starting with a dot", ".ada@example.com"],
    ["a local part ending with a dot", "ada.@example.com"],
    ["a local part ending with an apostrophe", "ada'@example.com"],
    ["a domain without a dot", "ada@localhost"],
    ["a one-letter top level", "ada@example.c"],
    ["a digit in the top level", "ada@example.c0m"],
    ["a label starting with a hyphen", "ada@-example.com"],
    ["no at sign", "ada.example.com"],
    ["two at signs", "ada@obi@example.com"],
    ["an empty local part", "@example.com"],
    ["a space inside", "ada obi@example.com"],
    ["a character outside the set", "ada!@example.com"],
  ])("refuses %s", (_case, address) => {
    expect(isEmailAddress(address)).toBe(false);
  });
});

describe("password strength", () => {
  it.each([
    ["", 0],
    ["abc", 0],
    ["abcdefgh", 1],
    ["ABC", 1],
    ["abcdefg1", 2],
    ["abcdefgH1", 3],
    ["Abcdefg1!", 4],
    ["ÄÖÜäöüßé", 2],
    ["12345678", 2],
    ["Ab1!", 3],
  ])("%j scores %i", (password, score) => {
    expect(passwordStrength(password)).toBe(score);
  });

  it("labels and colours the four scores", () => {
    expect(STRENGTH_LEVELS).toEqual({
      1: { label: "web:auth.strength.weak", colour: "#EF4444" },
      2: { label: "web:auth.strength.fair", colour: "#F97316" },
      3: { label: "web:auth.strength.good", colour: "#EAB308" },
      4: { label: "web:auth.strength.strong", colour: "#22C55E" },
    });
  });
});

describe("username field", () => {
  it.each([
    ["Ada Obi!", "adaobi"],
    ["  x_y-z.9 ", "x_yz9"],
    ["Ọlá", "l"],
    ["@handle", "handle"],
    ["abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"],
    ["", ""],
  ])("keeps %j as %j", (typed, kept) => {
    expect(filterUsername(typed)).toBe(kept);
  });

  it("proposes the text trimmed and lower-cased", () => {
    expect(usernameCandidate(" Ada ")).toBe("ada");
  });
});

describe("form error text", () => {
  it.each<[string, unknown, string | undefined]>([
    ["a text", "Too short", "Too short"],
    ["a record with a message", { message: "Bad" }, "Bad"],
    ["a record whose message is not text", { message: 4 }, undefined],
    [
      "a list: its first element that yields a text",
      [null, { message: 1 }, "first", "second"],
      "first",
    ],
    ["a list of records", [{ message: "one" }, { message: "two" }], "one"],
    ["nested lists", [[], [[{ message: "deep" }]]], "deep"],
    ["an empty list", [], undefined],
    ["nothing", undefined, undefined],
    ["a number", 42, undefined],
  ])("%s", (_case, error, text) => {
    expect(formErrorText(error)).toBe(text);
  });
});
