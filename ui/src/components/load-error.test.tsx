import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { I18nextProvider } from "react-i18next";
import { describe, expect, it, vi } from "vitest";
import { i18n } from "@/lib/i18n";
import { LoadError } from "./load-error";

let online = true;
Object.defineProperty(window.navigator, "onLine", { configurable: true, get: () => online });

function renderView(onRetry = vi.fn()) {
  const view = render(
    <I18nextProvider i18n={i18n}>
      <LoadError what={i18n.t("web:loadError.what.book")} onRetry={onRetry} fill />
    </I18nextProvider>,
  );
  return { ...view, onRetry };
}

describe("load-error view", () => {
  it("says what failed and retries it while the service is reachable", async () => {
    const { onRetry } = renderView();
    const alert = screen.getByRole("alert");
    expect(alert).toHaveAttribute("data-slot", "load-error");
    expect(screen.getByRole("heading", { name: "That didn't load" })).toBeInTheDocument();
    expect(alert).toHaveTextContent("Couldn't load this book.");

    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(onRetry).toHaveBeenCalledTimes(1);
  });

  it("offers no retry while offline, and brings it back when the network returns", async () => {
    renderView();
    online = false;
    act(() => {
      window.dispatchEvent(new Event("offline"));
    });
    expect(screen.getByRole("heading", { name: "You're offline" })).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent(
      "You're offline, so this book can't load right now.",
    );
    expect(screen.queryByRole("button")).toBeNull();

    online = true;
    await act(async () => {
      window.dispatchEvent(new Event("online"));
    });
    expect(screen.getByRole("button", { name: "Retry" })).toBeInTheDocument();
  });
});
