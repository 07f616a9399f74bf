import { QueryClient } from "@tanstack/react-query";
import { createMemoryHistory, RouterProvider } from "@tanstack/react-router";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import "@/lib/i18n";
import { rpc } from "@/lib/rpc-client";
import { type FakeBridge, installFakeBridge } from "../../tests/fake-bridge";
import { createAppRouter } from "../router";

let fake: FakeBridge | null = null;
afterEach(() => {
  fake?.uninstall();
  fake = null;
});

/** The real route table, two entries deep in its history. */
async function renderApp() {
  const history = createMemoryHistory({ initialEntries: ["/", "/?from=second"] });
  const router = createAppRouter({ queryClient: new QueryClient(), rpc }, history);
  render(<RouterProvider router={router} />);
  await waitFor(() => expect(screen.getByRole("main")).toBeInTheDocument());
  return router;
}

describe("root layout", () => {
  it("in the desktop shell: title bar on top, history shortcuts go back and forward", async () => {
    fake = installFakeBridge({ "window.is_maximized": () => false });
    const router = await renderApp();
    expect(screen.getByRole("button", { name: "Maximize" })).toBeInTheDocument();

    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true, ctrlKey: true });
    expect(router.state.location.searchStr).toBe("?from=second");
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    await waitFor(() => expect(router.state.location.searchStr).toBe(""));
    fireEvent.mouseUp(window, { button: 4 });
    await waitFor(() => expect(router.state.location.searchStr).toBe("?from=second"));
  });

  it("in a browser: no title bar and no history shortcuts", async () => {
    const router = await renderApp();
    expect(screen.queryByRole("button")).toBeNull();
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    fireEvent.mouseUp(window, { button: 3 });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(router.state.location.searchStr).toBe("?from=second");
  });
});
