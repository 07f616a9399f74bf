import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { I18nextProvider } from "react-i18next";
import { describe, expect, it } from "vitest";
import { createTextEngine, FSI, PDI } from "./engine";
import { parseTags, RichText } from "./rich-text";

function Link({ href, children }: { href: string; children?: ReactNode }) {
  return <a href={href}>{children}</a>;
}

function renderWith(node: ReactNode, lng = "en", extra?: Record<string, unknown>) {
  const engine = createTextEngine();
  if (extra) engine.addResourceBundle("en", "web", extra, true, true);
  engine.addResourceBundle(
    "ar",
    "web",
    { streakPage: { weekProgress: "<strong>{{done, number}}</strong> / 7 أيام" } },
    true,
    true,
  );
  void engine.changeLanguage(lng);
  return render(<I18nextProvider i18n={engine}>{node}</I18nextProvider>);
}

describe("RichText", () => {
  it("draws the policy agreement with its two links", () => {
    const { container, getByRole } = renderWith(
      <RichText
        i18nKey="web:auth.policy.agreement"
        components={{
          privacy: <Link href="https://x.test/legal/privacy" />,
          terms: <Link href="https://x.test/legal/terms" />,
        }}
      />,
    );
    expect(getByRole("link", { name: "Privacy Policy" })).toHaveAttribute(
      "href",
      "https://x.test/legal/privacy",
    );
    expect(getByRole("link", { name: "Terms and Conditions" })).toHaveAttribute(
      "href",
      "https://x.test/legal/terms",
    );
    expect(container.textContent).toBe(
      "I've read and agree to the Privacy Policy and Terms and Conditions.",
    );
  });

  it("draws the bold part of the reset note and the strong count of the week", () => {
    const { container } = renderWith(
      <>
        <RichText i18nKey="web:auth.forgot.sentNote" components={{ b: <b /> }} />
        <RichText
          i18nKey="web:streakPage.weekProgress"
          values={{ done: 3 }}
          components={{ strong: <strong /> }}
        />
      </>,
    );
    expect(container.querySelector("b")?.textContent).toBe("The link expires in 1 hour.");
    expect(container.querySelector("strong")?.textContent).toBe("3");
  });

  it("isolates values inside tags in Arabic", () => {
    const { container } = renderWith(
      <RichText
        i18nKey="web:streakPage.weekProgress"
        values={{ done: 5 }}
        components={{ strong: <strong /> }}
      />,
      "ar",
    );
    expect(container.querySelector("strong")?.textContent).toBe(`${FSI}5${PDI}`);
  });

  it("shows values that look like mark-up as text, never as elements", () => {
    const { container } = renderWith(
      <RichText
        i18nKey={"web:test.note" as never}
        values={{ email: '<b>x</b><img src=x onerror="alert(1)">' }}
        components={{ b: <b /> }}
      />,
      "en",
      { test: { note: "<b>Sent</b> to {{email}}" } },
    );
    expect(container.querySelectorAll("b")).toHaveLength(1);
    expect(container.querySelector("img")).toBeNull();
    expect(container.textContent).toBe('Sent to <b>x</b><img src=x onerror="alert(1)">');
  });
});

describe("parseTags", () => {
  const known = new Set(["b", "link"]);
  it.each<[string, string, unknown]>([
    ["plain text", "just text", ["just text"]],
    ["a known tag", "a <b>bold</b> word", ["a ", { tag: "b", children: ["bold"] }, " word"]],
    [
      "nested tags",
      "<link>go <b>now</b></link>",
      [{ tag: "link", children: ["go ", { tag: "b", children: ["now"] }] }],
    ],
    ["self-closing tag", "x<b/>y", ["x", { tag: "b", children: [] }, "y"]],
    ["unknown tag stays text", "<i>x</i>", ["<i>x</i>"]],
    ["stray closing tag stays text", "a</b>c", ["a</b>c"]],
    ["unclosed tag stays text", "a <b>bold", ["a <b>bold"]],
    ["script tag stays text", "<script>alert(1)</script>", ["<script>alert(1)</script>"]],
  ])("%s", (_name, input, expected) => {
    expect(parseTags(input, known)).toEqual(expected);
  });
});
