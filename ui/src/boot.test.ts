import { afterEach, describe, expect, it, type Mock, vi } from "vitest";
import { type BootSteps, boot } from "./boot";

interface FakeRouter {
  invalidate: Mock<() => void>;
}

/** Boot steps that record what ran, in order; `overrides` replaces single steps. */
function recordingSteps(overrides: Partial<BootSteps<FakeRouter>> = {}) {
  const log: string[] = [];
  const root = document.createElement("html");
  const app = document.createElement("div");
  const router: FakeRouter = { invalidate: vi.fn<() => void>() };
  let languageListener: (() => void) | null = null;
  const steps: BootSteps<FakeRouter> = {
    isDesktop: () => true,
    rootElement: root,
    createRouter: () => {
      log.push(`createRouter(data-shell=${root.getAttribute("data-shell")})`);
      return router;
    },
    findAppElement: () => {
      log.push("findAppElement");
      return app;
    },
    onLanguageChange: (listener) => {
      log.push("onLanguageChange");
      languageListener = listener;
      return () => {};
    },
    startCrashReporter: () => log.push("startCrashReporter"),
    startLocalization: async () => {
      log.push("startLocalization");
    },
    onLocalizationError: () => log.push("onLocalizationError"),
    mount: (element, mounted) => {
      expect(element).toBe(app);
      expect(mounted).toBe(router);
      log.push("mount");
    },
    ...overrides,
  };
  return { steps, log, root, app, router, changeLanguage: () => languageListener?.() };
}

afterEach(() => vi.restoreAllMocks());

describe("boot sequence", () => {
  it("marks desktop mode before the router, and mounts last", async () => {
    const { steps, log } = recordingSteps();
    await boot(steps);
    expect(log).toStrictEqual([
      "createRouter(data-shell=desktop)",
      "findAppElement",
      "onLanguageChange",
      "startCrashReporter",
      "startLocalization",
      "mount",
    ]);
  });

  it("leaves the root unmarked in a browser", async () => {
    const { steps, root } = recordingSteps({ isDesktop: () => false });
    await boot(steps);
    expect(root.hasAttribute("data-shell")).toBe(false);
  });

  it("mounts only once localization has finished", async () => {
    let finish: () => void = () => {};
    const { steps, log } = recordingSteps({
      startLocalization: () =>
        new Promise<void>((resolve) => {
          finish = resolve;
        }),
    });
    const booted = boot(steps);
    await Promise.resolve();
    expect(log).not.toContain("mount");
    finish();
    await booted;
    expect(log.at(-1)).toBe("mount");
  });

  it("still mounts when localization fails, and hands the failure on", async () => {
    const failure = new Error("bundle fetch failed");
    const onLocalizationError = vi.fn();
    const { steps, log } = recordingSteps({
      startLocalization: () => Promise.reject(failure),
      onLocalizationError,
    });
    await boot(steps);
    expect(onLocalizationError).toHaveBeenCalledWith(failure);
    expect(log.at(-1)).toBe("mount");
  });

  it("fails with 'Root element not found' and renders nothing without the app element", async () => {
    const { steps, log } = recordingSteps({ findAppElement: () => null });
    await expect(boot(steps)).rejects.toThrow("Root element not found");
    expect(log).not.toContain("mount");
    expect(log).not.toContain("startLocalization");
  });

  it("does not mount over content that is already there", async () => {
    const { steps, app, log } = recordingSteps();
    app.append(document.createElement("main"));
    await boot(steps);
    expect(log).not.toContain("mount");
  });

  it("re-runs the router's loaders and titles on every language change", async () => {
    const { steps, router, changeLanguage } = recordingSteps();
    await boot(steps);
    expect(router.invalidate).not.toHaveBeenCalled();
    changeLanguage();
    changeLanguage();
    expect(router.invalidate).toHaveBeenCalledTimes(2);
  });
});
