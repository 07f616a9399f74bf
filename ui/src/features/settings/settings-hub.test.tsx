import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { signOut } from "@/lib/auth";
import { changeLanguage } from "@/lib/i18n";
import { reportError } from "@/lib/report-error";
import { renderApp, settledAt } from "../../../tests/app-harness";

vi.mock("@/lib/auth", async (importOriginal) => ({
  ...(await importOriginal<typeof import("@/lib/auth")>()),
  signOut: vi.fn(),
}));
vi.mock("@/lib/report-error", () => ({ reportError: vi.fn() }));

const signOutMock = vi.mocked(signOut);

beforeEach(() => {
  signOutMock.mockReset();
  vi.mocked(reportError).mockReset();
});

afterEach(async () => {
  await act(() => changeLanguage("en"));
  window.localStorage.clear();
});

/** The rows of the Preferences card, in order: name, target, summary. */
const PREFERENCES = [
  [
    "Appearance",
    "/appearance-settings",
    "Light, dark or your system's choice, and the app's language.",
  ],
  ["Genres you follow", "/interests", "What Discover recommends, and which clubs are suggested."],
] as const;

describe("the settings hub", () => {
  it("lists the preferences rows with their summaries, then Sign Out", async () => {
    await renderApp({ entries: ["/settings"] });
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Settings");
    // Top-level: no Back.
    expect(screen.queryByRole("button", { name: "Back" })).not.toBeInTheDocument();

    const links = within(screen.getByRole("region", { name: "Preferences" })).getAllByRole("link");
    expect(links).toHaveLength(PREFERENCES.length);
    PREFERENCES.forEach(([name, href, summary], i) => {
      // Named by everything the row shows: the label, then the summary.
      expect(links[i]).toHaveAccessibleName(`${name} ${summary}`);
      expect(links[i]).toHaveAttribute("href", href);
    });
    expect(screen.getByRole("button", { name: "Sign Out" })).toBeEnabled();
  });

  it.each([
    ["Appearance", "/appearance-settings", "Appearance"],
    ["Genres you follow", "/interests", "Interests"],
  ])(
    "%s opens %s under one main landmark, and Back returns to the hub",
    async (row, path, title) => {
      const { router } = await renderApp({ entries: ["/settings"] });
      fireEvent.click(screen.getByRole("link", { name: new RegExp(`^${row} `) }));
      await settledAt(router, path);
      expect(await screen.findByRole("heading", { level: 1, name: title })).toBeInTheDocument();
      expect(screen.getAllByRole("main")).toHaveLength(1);

      fireEvent.click(screen.getByRole("button", { name: "Back" }));
      await settledAt(router, "/settings");
      expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("Settings");
    },
  );

  it("reads right to left in Arabic", async () => {
    await act(() => changeLanguage("ar"));
    await renderApp({ entries: ["/settings"] });
    expect(screen.getByRole("heading", { level: 1 })).toHaveTextContent("الإعدادات");
    expect(screen.getByRole("region", { name: "التفضيلات" })).toBeInTheDocument();
    expect(screen.getByRole("link", { name: /^المظهر / }).closest("[dir]")).toHaveAttribute(
      "dir",
      "rtl",
    );
    expect(screen.getByRole("button", { name: "تسجيل الخروج" })).toBeInTheDocument();
  });
});

describe("signing out from the hub", () => {
  it("is busy while it runs, ignores a second press and ends on sign-in", async () => {
    let finish: () => void = () => undefined;
    const { router, guards } = await renderApp({ entries: ["/settings"] });
    signOutMock.mockImplementation(
      (navigate) =>
        new Promise<void>((resolve) => {
          finish = () => {
            guards.account.user = null;
            void Promise.resolve(navigate("/sign-in")).then(resolve);
          };
        }),
    );
    const button = screen.getByRole("button", { name: "Sign Out" });
    fireEvent.click(button);
    await waitFor(() => expect(button).toHaveAttribute("aria-busy", "true"));
    fireEvent.click(button);
    expect(signOutMock).toHaveBeenCalledTimes(1);

    act(() => finish());
    await settledAt(router, "/sign-in");
  });

  it("reports what failed on the way, once sign-in is open", async () => {
    const { router, guards } = await renderApp({ entries: ["/settings"] });
    const failure = new Error("keyring locked");
    signOutMock.mockImplementation(async (navigate) => {
      guards.account.user = null;
      await navigate("/sign-in");
      throw failure;
    });
    fireEvent.click(screen.getByRole("button", { name: "Sign Out" }));
    await settledAt(router, "/sign-in");
    await waitFor(() => expect(reportError).toHaveBeenCalledWith(failure));
  });
});
