import { act, render, screen } from "@testing-library/react";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it } from "vitest";
import { i18n } from "@/lib/i18n";
import { OfflineBanner } from "./offline-banner";

let online = true;
Object.defineProperty(window.navigator, "onLine", { configurable: true, get: () => online });

function setNetwork(value: boolean) {
  online = value;
  act(() => {
    window.dispatchEvent(new Event(value ? "online" : "offline"));
  });
}

afterEach(() => {
  online = true;
});

describe("offline banner", () => {
  it("shows the strip only while the client is offline", async () => {
    render(
      <I18nextProvider i18n={i18n}>
        <OfflineBanner />
      </I18nextProvider>,
    );
    // Subscribing ran the first check.
    await act(async () => {});
    expect(screen.queryByRole("status")).toBeNull();

    setNetwork(false);
    expect(screen.getByRole("status")).toHaveTextContent(
      "You're offline. Showing what's already on this device.",
    );

    setNetwork(true);
    // The online event starts a check; outside the shell it reads the platform flag.
    await act(async () => {});
    expect(screen.queryByRole("status")).toBeNull();
  });
});
