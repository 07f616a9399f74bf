import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import "@/lib/i18n";
import { WELCOME_TITLE_BAR } from "@/features/account/welcome-slides";
import { renderApp, settledAt } from "../../tests/app-harness";
import { type FakeBridge, installFakeBridge } from "../../tests/fake-bridge";
import { TitleBar } from "./title-bar";
import { type TitleBarColors, useTitleBarColors } from "./title-bar-colors";

let fake: FakeBridge | null = null;
afterEach(() => {
  fake?.uninstall();
  fake = null;
});

/** A shell whose window maximizes and restores like the real one and reports resizes. */
function windowShell(platform: string, startMaximized = false) {
  const state = { maximized: startMaximized };
  const shell = installFakeBridge(
    {
      "window.is_maximized": () => state.maximized,
      "window.minimize": () => null,
      "window.close": () => null,
      "window.start_dragging": () => null,
      "window.toggle_maximize": () => {
        state.maximized = !state.maximized;
        queueMicrotask(() => shell.emit("window:resized", { width: 1, height: 1 }));
        return null;
      },
    },
    { platform },
  );
  fake = shell;
  return shell;
}

const buttonNames = () => screen.getAllByRole("button").map((b) => b.getAttribute("aria-label"));

describe("title bar", () => {
  it("shows Restore while maximized and Maximize again after restoring", async () => {
    const shell = windowShell("linux", true);
    render(<TitleBar />);
    expect(await screen.findByRole("button", { name: "Restore" })).toBeInTheDocument();
    expect(buttonNames()).toStrictEqual(["Minimize", "Restore", "Close"]);

    fireEvent.click(screen.getByRole("button", { name: "Restore" }));
    expect(await screen.findByRole("button", { name: "Maximize" })).toBeInTheDocument();
    expect(shell.ops()).toContain("window.toggle_maximize");
  });

  it("re-reads the state after a resize made outside the bar", async () => {
    const shell = windowShell("windows");
    shell.handle("window.is_maximized", () => true);
    render(<TitleBar />);
    expect(await screen.findByRole("button", { name: "Restore" })).toBeInTheDocument();
    shell.handle("window.is_maximized", () => false);
    await act(async () => shell.emit("window:resized"));
    expect(await screen.findByRole("button", { name: "Maximize" })).toBeInTheDocument();
  });

  it("draws the macOS style at the left, with Maximize whatever the state", async () => {
    const shell = windowShell("macos", true);
    const { container } = render(<TitleBar />);
    await waitFor(() => expect(shell.ops()).toContain("window.is_maximized"));
    expect(container.querySelector("[data-title-bar]")?.getAttribute("data-title-bar")).toBe(
      "macos",
    );
    expect(buttonNames()).toStrictEqual(["Close", "Minimize", "Maximize"]);
  });

  it.each([
    ["Minimize", "window.minimize"],
    ["Close", "window.close"],
  ])("%s calls %s", async (name, op) => {
    const shell = windowShell("linux");
    render(<TitleBar />);
    fireEvent.click(screen.getByRole("button", { name }));
    await waitFor(() => expect(shell.ops()).toContain(op));
  });

  it("moves the window on a primary press of the bar, but not from its buttons", async () => {
    const shell = windowShell("linux");
    const { container } = render(<TitleBar />);
    const bar = container.querySelector("[data-title-bar]") as HTMLElement;
    const drags = () => shell.ops().filter((op) => op === "window.start_dragging").length;

    fireEvent.pointerDown(screen.getByRole("button", { name: "Minimize" }), {
      button: 0,
      isPrimary: true,
    });
    fireEvent.pointerDown(bar, { button: 2, isPrimary: true });
    await Promise.resolve();
    expect(drags()).toBe(0);

    fireEvent.pointerDown(bar, { button: 0, isPrimary: true });
    await waitFor(() => expect(drags()).toBe(1));
  });

  it("toggles maximized on a double click of the bar", async () => {
    const shell = windowShell("linux");
    const { container } = render(<TitleBar />);
    fireEvent.doubleClick(container.querySelector("[data-title-bar]") as HTMLElement);
    expect(await screen.findByRole("button", { name: "Restore" })).toBeInTheDocument();
    expect(shell.ops().filter((op) => op === "window.toggle_maximize")).toHaveLength(1);
  });

  it("stops listening for resizes when it goes away", async () => {
    const shell = windowShell("linux");
    const { unmount } = render(<TitleBar />);
    await waitFor(() => expect(shell.listenerCount("window:resized")).toBe(1));
    unmount();
    expect(shell.listenerCount("window:resized")).toBe(0);
  });

  it("drops a subscription that arrives after it went away (as in a strict-mode remount)", async () => {
    const shell = windowShell("linux");
    const { unmount } = render(<TitleBar />);
    unmount();
    await act(async () => {});
    expect(shell.listenerCount("window:resized")).toBe(0);
  });
});

/** A screen below the bar that declares its colours for it. */
function Screen({ colors }: { colors: TitleBarColors | null }) {
  useTitleBarColors(colors);
  return null;
}

describe("title bar colours", () => {
  const bar = () => document.querySelector("[data-title-bar]") as HTMLElement;
  /** What the bar is drawn with: the theme's tokens, or the screen's colours. */
  const drawnWith = () =>
    bar().dataset.colors === "theme"
      ? {
          theme: ["bg-background", "text-foreground"].every((c) => bar().classList.contains(c)),
          style: bar().getAttribute("style"),
        }
      : {
          background: bar().style.getPropertyValue("--title-bar-background"),
          foreground: bar().style.getPropertyValue("--title-bar-foreground"),
        };

  const indigo = { background: "rgb(20, 20, 60)", foreground: "rgb(255, 255, 255)" };
  const sepia = { background: "rgb(244, 236, 216)", foreground: "rgb(60, 40, 20)" };

  afterEach(() => {
    document.documentElement.classList.remove("dark", "light");
  });

  it.each(["light", "dark"])(
    "in the %s theme: the theme's colours, or those of the screen below while it is shown",
    (theme) => {
      document.documentElement.classList.add(theme);
      windowShell("linux");
      const view = render(
        <>
          <TitleBar />
          <Screen colors={null} />
        </>,
      );
      expect(drawnWith()).toEqual({ theme: true, style: null });

      view.rerender(
        <>
          <TitleBar />
          <Screen colors={indigo} />
        </>,
      );
      expect(drawnWith()).toEqual(indigo);

      view.rerender(<TitleBar />);
      expect(drawnWith()).toEqual({ theme: true, style: null });
    },
  );

  it("follows the screen shown last, and the one before it when that goes", () => {
    windowShell("linux");
    const view = render(
      <>
        <TitleBar />
        <Screen colors={indigo} />
        <Screen key="reader" colors={sepia} />
      </>,
    );
    expect(drawnWith()).toEqual(sepia);
    view.rerender(
      <>
        <TitleBar />
        <Screen colors={indigo} />
      </>,
    );
    expect(drawnWith()).toEqual(indigo);
  });

  it("is the welcome slides' indigo above them, and the theme's again on sign-in", async () => {
    fake = installFakeBridge({ "window.is_maximized": () => false });
    const { router } = await renderApp({
      entries: ["/onboarding"],
      account: { user: null, onboardingComplete: false },
    });
    await settledAt(router, "/onboarding");
    expect(drawnWith()).toEqual(WELCOME_TITLE_BAR);

    fireEvent.click(screen.getByRole("button", { name: "Skip" }));
    await settledAt(router, "/sign-in");
    expect(drawnWith()).toEqual({ theme: true, style: null });
  });
});
