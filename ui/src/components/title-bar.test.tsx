import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import "@/lib/i18n";
import { type FakeBridge, installFakeBridge } from "../../tests/fake-bridge";
import { TitleBar } from "./title-bar";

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
