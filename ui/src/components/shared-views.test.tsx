import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { renderApp, ServiceFailure, settledAt } from "../../tests/app-harness";
import { AVATAR_COLOURS, Avatar, initialsOf } from "./avatar";
import { countBadgeMetrics } from "./count-badge";
import { reportOnce } from "./screen-error";
import { SectionTabs } from "./section-tabs";

const reported = vi.hoisted(() => [] as unknown[]);
vi.mock("@/lib/report-error", () => ({ reportError: (error: unknown) => reported.push(error) }));

describe("page header", () => {
  it.each([
    { href: "/home", visibleHeader: false, back: false },
    { href: "/profile", visibleHeader: false, back: false },
    { href: "/settings", visibleHeader: true, back: false },
    { href: "/about", visibleHeader: true, back: false },
    { href: "/account", visibleHeader: true, back: true },
    { href: "/post/p1", visibleHeader: true, back: true },
  ])("$href: visible header $visibleHeader, back $back", async ({ href, visibleHeader, back }) => {
    await renderApp({ entries: [href] });
    const heading = screen.getByRole("heading", { level: 1 });
    expect(heading.classList.contains("sr-only")).toBe(!visibleHeader);
    expect(screen.queryByRole("button", { name: "Back" }) !== null).toBe(back);
  });
});

describe("screen error view", () => {
  it("reports the error once and Retry loads the route again", async () => {
    reported.length = 0;
    let fail = true;
    const { router } = await renderApp({
      entries: ["/u/ada"],
      service: {
        "profile.idByUsername": () => {
          if (fail) throw new ServiceFailure(503, "try later", "SERVICE_UNAVAILABLE");
          return { id: "u1" };
        },
      },
    });
    expect(await screen.findByRole("alert")).toHaveTextContent("Something went wrong");
    expect(reported).toHaveLength(1);
    expect(screen.getByRole("link", { name: "Go home" })).toHaveAttribute("href", "/");

    fail = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    await waitFor(() => expect(screen.queryByText("Something went wrong")).toBeNull());
    await settledAt(router, "/u/ada");
    expect(reported).toHaveLength(1);
  });

  it("reports an error object or value only the first time it is shown", () => {
    const report = vi.fn();
    const error = new Error("boom");
    reportOnce(error, report);
    reportOnce(error, report);
    reportOnce(new Error("boom"), report);
    expect(report).toHaveBeenCalledTimes(2);
  });
});

describe("count badge", () => {
  it.each([
    [20, { height: 20, minWidth: 20, paddingInline: 6, fontSize: 11 }],
    [16, { height: 16, minWidth: 16, paddingInline: 4, fontSize: 9 }],
    [25, { height: 25, minWidth: 25, paddingInline: 7, fontSize: 14 }],
  ])("size %i", (size, metrics) => {
    expect(countBadgeMetrics(size)).toEqual(metrics);
  });
});

type View = "a" | "b" | "c";
const VIEWS: { id: View; label: string }[] = [
  { id: "a", label: "Alpha" },
  { id: "b", label: "Beta" },
  { id: "c", label: "Gamma" },
];

function Tabs({ variant }: { variant: "pill" | "underline" }) {
  const [value, setValue] = useState<View>("a");
  return (
    <SectionTabs label="Views" variant={variant} value={value} onChange={setValue} tabs={VIEWS} />
  );
}

describe("section tabs", () => {
  it.each(["pill", "underline"] as const)("%s: click and arrow keys choose a tab", (variant) => {
    render(<Tabs variant={variant} />);
    const tab = (name: string) => screen.getByRole("tab", { name });
    expect(tab("Alpha")).toHaveAttribute("aria-selected", "true");
    fireEvent.click(tab("Gamma"));
    expect(tab("Gamma")).toHaveAttribute("aria-selected", "true");
    fireEvent.keyDown(tab("Gamma"), { key: "ArrowRight" });
    expect(tab("Alpha")).toHaveAttribute("aria-selected", "true");
    expect(tab("Alpha")).toHaveFocus();
    fireEvent.keyDown(tab("Alpha"), { key: "ArrowLeft" });
    expect(tab("Gamma")).toHaveAttribute("aria-selected", "true");
    expect(screen.getAllByRole("tab").filter((t) => t.tabIndex === 0)).toEqual([tab("Gamma")]);
  });
});

describe("avatar", () => {
  it.each([
    ["Ada Obi", "AO"],
    ["ada obi chukwu", "AO"],
    ["  Ngozi  ", "N"],
    ["", "?"],
    ["𝒜da Obi", "𝒜O"],
  ])("initials of %j are %s", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });

  it.each(AVATAR_COLOURS)(
    "initials in %s / %s are readable (contrast at least 4.5:1)",
    (bg, fg) => {
      // WCAG relative luminance of an `hsl(h s% l%)` colour.
      const luminance = (colour: string) => {
        const [h = 0, s = 0, l = 0] = (colour.match(/[\d.]+/g) ?? []).map(Number);
        const a = (s / 100) * Math.min(l / 100, 1 - l / 100);
        const channel = (n: number) => {
          const k = (n + h / 30) % 12;
          const v = l / 100 - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
          return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        };
        return 0.2126 * channel(0) + 0.7152 * channel(8) + 0.0722 * channel(4);
      };
      const [dark, light] = [luminance(bg), luminance(fg)].sort((x, y) => x - y);
      expect(((light ?? 0) + 0.05) / ((dark ?? 0) + 0.05)).toBeGreaterThanOrEqual(4.5);
    },
  );

  it("shows the picture from the file store without a referrer, and the initials when it fails", () => {
    render(<Avatar name="Ada Obi" image="avatars/u1.png" />);
    const picture = document.querySelector("img");
    expect(picture).toHaveAttribute("src", "http://127.0.0.1:18787/api/files/avatars/u1.png");
    expect(picture).toHaveAttribute("referrerpolicy", "no-referrer");
    fireEvent.error(picture as HTMLImageElement);
    expect(document.querySelector("img")).toBeNull();
    expect(screen.getByText("AO")).toBeInTheDocument();
  });
});
