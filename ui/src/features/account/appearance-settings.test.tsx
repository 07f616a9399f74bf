import { QueryClientProvider } from "@tanstack/react-query";
import {
  createMemoryHistory,
  createRootRoute,
  createRouter,
  RouterProvider,
} from "@tanstack/react-router";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { I18nextProvider } from "react-i18next";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { changeLanguage, i18n } from "@/lib/i18n";
import { createQueryClient } from "@/lib/query/policy";
import { setThemePreference, THEME_KEY } from "@/lib/theme";
import { AppearanceSettings } from "./appearance-settings";

/** The screen at its own path (its page header reads the location), once it has drawn. */
async function renderScreen() {
  const router = createRouter({
    routeTree: createRootRoute({ component: AppearanceSettings }),
    history: createMemoryHistory({ initialEntries: ["/appearance-settings"] }),
  });
  const view = render(
    <QueryClientProvider client={createQueryClient()}>
      <I18nextProvider i18n={i18n}>
        <RouterProvider router={router} />
      </I18nextProvider>
    </QueryClientProvider>,
  );
  await screen.findByRole("heading", { level: 1 });
  return view;
}

beforeEach(() => {
  window.localStorage.clear();
  act(() => setThemePreference("system"));
  window.localStorage.clear();
});

afterEach(async () => {
  await act(() => changeLanguage("en"));
  window.localStorage.clear();
});

const bundles = vi.hoisted(() => ({ fail: false }));
vi.mock("@/lib/i18n/bundles", async (importOriginal) => {
  const original = await importOriginal<typeof import("@/lib/i18n/bundles")>();
  return {
    ...original,
    loadBundles: (code: Parameters<typeof original.loadBundles>[0]) =>
      bundles.fail
        ? Promise.reject(new TypeError("Failed to fetch dynamically imported module"))
        : original.loadBundles(code),
  };
});

describe("appearance settings", () => {
  it("presses Match system when nothing is stored and stores the chosen theme", async () => {
    const user = userEvent.setup();
    await renderScreen();
    const themes = within(screen.getByRole("group", { name: "Theme" }));
    expect(themes.getByRole("button", { name: "Match system" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );

    await user.click(themes.getByRole("button", { name: "Dark" }));
    expect(themes.getByRole("button", { name: "Dark" })).toHaveAttribute("aria-pressed", "true");
    expect(themes.getByRole("button", { name: "Match system" })).toHaveAttribute(
      "aria-pressed",
      "false",
    );
    expect(window.localStorage.getItem(THEME_KEY)).toBe("dark");
    expect(document.documentElement.classList.contains("dark")).toBe(true);
  });

  it("lists the languages in order, each marked with its own language and direction", async () => {
    await renderScreen();
    const buttons = within(screen.getByRole("group", { name: "Language" })).getAllByRole("button");
    expect(
      buttons.map((b) => [b.textContent, b.getAttribute("lang"), b.getAttribute("dir")]),
    ).toEqual([
      ["English", "en", "ltr"],
      ["العربية", "ar", "rtl"],
      ["Hausa", "ha", "ltr"],
      ["Igbo", "ig", "ltr"],
      ["Yorùbá", "yo", "ltr"],
      ["Kiswahili", "sw", "ltr"],
      ["isiZulu", "zu", "ltr"],
    ]);
    expect(buttons[0]).toHaveAttribute("aria-pressed", "true");
  });

  it("switches to Arabic at once, right to left, and back", async () => {
    const user = userEvent.setup();
    await renderScreen();
    await user.click(screen.getByRole("button", { name: "العربية" }));
    await waitFor(() => expect(document.documentElement.dir).toBe("rtl"));
    expect(document.documentElement.lang).toBe("ar");
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("المظهر");
    expect(screen.getByRole("button", { name: "العربية" })).toHaveAttribute("aria-pressed", "true");
    expect(window.localStorage.getItem("app_language")).toBe("ar");

    await user.click(screen.getByRole("button", { name: "English" }));
    await waitFor(() => expect(document.documentElement.dir).toBe("ltr"));
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Appearance");
  });

  it("a language whose texts cannot be loaded leaves the language as it was and says so", async () => {
    const user = userEvent.setup();
    bundles.fail = true;
    const notice = vi.spyOn(toast, "error");
    try {
      await renderScreen();
      await user.click(screen.getByRole("button", { name: "isiZulu" }));
      await waitFor(() =>
        expect(notice).toHaveBeenCalledWith("Couldn't switch the language", {
          description: "Couldn't reach Vantoro. Check your connection and try again.",
        }),
      );
      expect(document.documentElement.lang).toBe("en");
      expect(screen.getByRole("button", { name: "English" })).toHaveAttribute(
        "aria-pressed",
        "true",
      );
    } finally {
      bundles.fail = false;
      notice.mockRestore();
    }
  });
});
