import { type AnyRouter, useRouter } from "@tanstack/react-router";
import { useCallback } from "react";
import { backFallback } from "@/features/shell/sections";

/**
 * Goes back in history when there is an earlier entry inside the interface (the current entry's
 * index is not 0); otherwise to the root path of the current path's section, or `/home`.
 */
export function goBack(router: AnyRouter): void {
  if (router.history.canGoBack()) {
    router.history.back();
    return;
  }
  void router.navigate({ to: backFallback(router.state.location.pathname) });
}

/** Go back, for page headers and screens. */
export function useGoBack(): () => void {
  const router = useRouter();
  return useCallback(() => goBack(router), [router]);
}
