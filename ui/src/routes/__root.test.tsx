import { fireEvent, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, describe, expect, it } from "vitest";
import { changeLanguage } from "@/lib/i18n";
import { renderApp } from "../../tests/app-harness";
import { type FakeBridge, installFakeBridge } from "../../tests/fake-bridge";

let fake: FakeBridge | null = null;
afterEach(() => {
  fake?.uninstall();
  fake = null;
});

/** The real route table, two entries deep in its history. */
const twoEntriesDeep = () => renderApp({ entries: ["/home", "/library"] });

describe("root layout", () => {
  it("in the desktop shell: title bar on top, history shortcuts go back and forward", async () => {
    fake = installFakeBridge({ "window.is_maximized": () => false });
    const { router } = await twoEntriesDeep();
    expect(screen.getByRole("button", { name: "Maximize" })).toBeInTheDocument();

    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true, ctrlKey: true });
    expect(router.state.location.pathname).toBe("/library");
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    await waitFor(() => expect(router.state.location.pathname).toBe("/home"));
    fireEvent.mouseUp(window, { button: 4 });
    await waitFor(() => expect(router.state.location.pathname).toBe("/library"));
  });

  it("in a browser: no title bar and no history shortcuts", async () => {
    const { router } = await twoEntriesDeep();
    expect(screen.queryByRole("button", { name: "Maximize" })).toBeNull();
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    fireEvent.mouseUp(window, { button: 3 });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(router.state.location.pathname).toBe("/library");
  });
});

describe("notices", () => {
  it("stack bottom right, and bottom left in a right-to-left language", async () => {
    await renderApp({ entries: ["/home"] });
    const toaster = () => document.querySelector("[data-sonner-toaster]");
    toast("First");
    await waitFor(() => expect(toaster()).toHaveAttribute("data-x-position", "right"));
    try {
      await changeLanguage("ar");
      await waitFor(() => expect(toaster()).toHaveAttribute("data-x-position", "left"));
      expect(toaster()).toHaveAttribute("data-y-position", "bottom");
    } finally {
      await changeLanguage("en");
    }
  });
});
