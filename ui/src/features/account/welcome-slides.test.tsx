import { fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { renderApp, settledAt } from "../../../tests/app-harness";
import { scrollPosition, slideEffects, slideNumber } from "./welcome-slides";

afterEach(() => {
  window.localStorage.clear();
});

const start = () =>
  renderApp({ account: { user: null, onboardingComplete: false }, entries: ["/onboarding"] });

describe("welcome slides", () => {
  it("Next walks the five slides; the last offers Get started, which remembers and signs in", async () => {
    const { router } = await start();
    const titles = [
      "Africa's Story Hub",
      "Social Reading",
      "Audiobooks",
      "Creator Tools",
      "Built for Africa",
    ];
    for (const [index, title] of titles.entries()) {
      expect(screen.getByRole("heading", { name: title })).toBeInTheDocument();
      expect(screen.getByText(`0${index + 1} / 05`)).toBeInTheDocument();
      if (index < titles.length - 1) fireEvent.click(screen.getByRole("button", { name: "Next" }));
    }
    expect(screen.queryByRole("button", { name: "Next" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Get started" }));
    await settledAt(router, "/sign-in");
    expect(window.localStorage.getItem("onboarding.complete")).toBe("true");
  });

  it("Skip remembers the slides were seen and opens sign-in", async () => {
    const { router } = await start();
    fireEvent.click(screen.getByRole("button", { name: "Skip" }));
    await settledAt(router, "/sign-in");
    expect(window.localStorage.getItem("onboarding.complete")).toBe("true");
  });

  it("shows only the slide in view to assistive technology", async () => {
    await start();
    expect(screen.getAllByRole("heading", { level: 2 })).toHaveLength(1);
  });
});

describe("carousel motion", () => {
  it.each([
    { distance: 0, scale: 1, imageOpacity: 1, textShift: 0, textOpacity: 1 },
    { distance: 0.5, scale: 0.94, imageOpacity: 0.7, textShift: 14, textOpacity: 0.5 },
    { distance: -1, scale: 0.88, imageOpacity: 0.4, textShift: -28, textOpacity: 0 },
    // Farther slides stay at the limits.
    { distance: 3, scale: 0.88, imageOpacity: 0.4, textShift: 28, textOpacity: 0 },
  ])("at $distance from the centre", ({ distance, ...expected }) => {
    const effects = slideEffects(distance);
    for (const [name, value] of Object.entries(expected)) {
      expect(effects[name as keyof typeof effects]).toBeCloseTo(value, 6);
    }
  });

  it.each([
    [0, 800, 0],
    [1200, 800, 1.5],
    // Right to left, the later slides lie at negative scroll offsets.
    [-1600, 800, 2],
    [100, 0, 0],
  ])("scrolled to %i of %i wide slides is position %d", (left, width, position) => {
    expect(scrollPosition(left, width)).toBe(position);
  });

  it("numbers slides with two digits", () => {
    expect(slideNumber(0, 5)).toBe("01 / 05");
    expect(slideNumber(11, 12)).toBe("12 / 12");
  });
});
