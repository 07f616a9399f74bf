// The interface's start-up after its modules have loaded (the text engine, the validated
// configuration, the RPC client and the query cache exist by then). Every step is passed in,
// so the order is visible and testable.

export interface Invalidatable {
  invalidate(): unknown;
}

export interface BootSteps<R extends Invalidatable> {
  /** Desktop mode. */
  isDesktop(): boolean;
  /** The document's root element, which carries `data-shell`. */
  rootElement: HTMLElement;
  /** Creates the router with the route table and its context. */
  createRouter(): R;
  /** The element the application mounts into (id `app`). */
  findAppElement(): HTMLElement | null;
  /** Subscribes to language changes; returns the unsubscribe. */
  onLanguageChange(listener: () => void): () => void;
  /** Starts the crash reporter if it is configured. */
  startCrashReporter(): void;
  /** Resolves the language and loads its texts. */
  startLocalization(): Promise<void>;
  /** Called when localization start-up fails; the application still mounts, in English. */
  onLocalizationError(error: unknown): void;
  /** Renders the application into `element`. */
  mount(element: HTMLElement, router: R): void;
}

export async function boot<R extends Invalidatable>(steps: BootSteps<R>): Promise<R> {
  if (steps.isDesktop()) steps.rootElement.setAttribute("data-shell", "desktop");

  const router = steps.createRouter();

  const app = steps.findAppElement();
  if (!app) throw new Error("Root element not found");

  // A language change re-runs the route loaders and titles.
  steps.onLanguageChange(() => {
    void router.invalidate();
  });

  steps.startCrashReporter();

  try {
    await steps.startLocalization();
  } catch (error) {
    steps.onLocalizationError(error);
  }
  if (!app.hasChildNodes()) steps.mount(app, router);
  return router;
}
