import { fireEvent, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useHistoryShortcuts } from "./history-shortcuts";

function setup(enabled = true) {
  const history = { back: vi.fn(), forward: vi.fn() };
  const hook = renderHook(() => useHistoryShortcuts(history, enabled));
  const taken = () =>
    history.back.mock.calls.length > 0
      ? "back"
      : history.forward.mock.calls.length > 0
        ? "forward"
        : null;
  return { history, hook, taken };
}

describe("history shortcuts", () => {
  it.each([
    ["Alt+Left", { key: "ArrowLeft", altKey: true }, "back"],
    ["Alt+Right", { key: "ArrowRight", altKey: true }, "forward"],
    ["Alt+Shift+Left", { key: "ArrowLeft", altKey: true, shiftKey: true }, "back"],
    ["Ctrl+Alt+Left", { key: "ArrowLeft", altKey: true, ctrlKey: true }, null],
    ["Meta+Alt+Right", { key: "ArrowRight", altKey: true, metaKey: true }, null],
    ["Left alone", { key: "ArrowLeft" }, null],
    ["Alt+Up", { key: "ArrowUp", altKey: true }, null],
  ])("%s", (_, init, expected) => {
    const { taken } = setup();
    const notCancelled = fireEvent.keyDown(window, init);
    expect(taken()).toBe(expected);
    expect(notCancelled).toBe(expected === null);
  });

  it.each([
    ["mouse back button", 3, "back"],
    ["mouse forward button", 4, "forward"],
    ["primary button", 0, null],
    ["middle button", 1, null],
  ])("releasing the %s", (_, button, expected) => {
    const { taken } = setup();
    const notCancelled = fireEvent.mouseUp(window, { button });
    expect(taken()).toBe(expected);
    expect(notCancelled).toBe(expected === null);
  });

  it("acts on release only, not on press", () => {
    const { taken } = setup();
    fireEvent.mouseDown(window, { button: 3 });
    expect(taken()).toBeNull();
  });

  it("does nothing outside desktop mode or after the layout goes away", () => {
    const off = setup(false);
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    expect(off.taken()).toBeNull();

    const on = setup();
    on.hook.unmount();
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    fireEvent.mouseUp(window, { button: 3 });
    expect(on.taken()).toBeNull();
  });
});
