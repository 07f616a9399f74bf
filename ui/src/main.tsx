// Entry module. Loading the imports creates the text engine (English built in), validates the
// configuration (an invalid one stops here: nothing renders) and creates the RPC client and the
// query cache; then the boot sequence brings up the rest in order.
import "./started";
import "./styles.css";

import { RouterProvider } from "@tanstack/react-router";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
// Loading the session module installs the token reader of both transports and the forced
// sign-out of failed reads; it must be loaded before the first procedure call.
import "@/lib/auth";
import { appVersion, config } from "@/lib/config";
import { i18n, onLanguageChange, startLocalization } from "@/lib/i18n";
import { persistQueryCache, queryClient } from "@/lib/query";
import { registerActions } from "@/lib/query/actions";
import { rpc } from "@/lib/rpc-client";
import { actions } from "./actions";
import { boot } from "./boot";
import { createGuardServices, useLiveUser } from "./features/shell/guard-services";
import { watchChunkFailures } from "./lib/chunk-errors";
import { startCrashReporter } from "./lib/crash-reporter";
import { isDesktop } from "./lib/desktop";
import { platformName } from "./lib/platform";
import { reportError } from "./lib/report-error";
import { createAppRouter } from "./router";

// From here on a chunk that fails to load (missing, corrupt or from another version) is known as
// such, so the screen error view offers a reload rather than a retry that cannot succeed.
watchChunkFailures(window);

void boot({
  isDesktop,
  rootElement: document.documentElement,
  createRouter: () => {
    const router = createAppRouter({
      queryClient,
      rpc,
      guards: createGuardServices(queryClient, rpc),
      useLiveUser,
    });
    // Actions know how to send themselves before any is restored; then restore the cache from
    // the device: views start no fetches until it is over.
    registerActions(queryClient, rpc, actions);
    persistQueryCache(queryClient);
    return router;
  },
  findAppElement: () => document.getElementById("app"),
  onLanguageChange,
  startCrashReporter: () => {
    startCrashReporter(config, {
      desktop: isDesktop(),
      platform: platformName(),
      version: appVersion,
    });
  },
  startLocalization,
  onLocalizationError: reportError,
  mount: (element, router) => {
    createRoot(element).render(
      <StrictMode>
        <I18nextProvider i18n={i18n}>
          <RouterProvider router={router} />
        </I18nextProvider>
      </StrictMode>,
    );
  },
});
