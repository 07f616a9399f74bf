import { IsRestoringProvider, type QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { type ReactNode, useSyncExternalStore } from "react";
import { type PersistenceOptions, persistQueryCache } from "./persister";

export interface PersistedQueryProviderProps {
  client: QueryClient;
  children: ReactNode;
  /** Where the snapshot lives; the shell's store (local storage outside) by default. */
  persistence?: PersistenceOptions;
}

/**
 * Provides the query cache restored from the device: until the restore is over, views that
 * read cached data show what is there and start no fetches; after it, the cache is saved on
 * every change.
 */
export function PersistedQueryProvider({
  client,
  children,
  persistence,
}: PersistedQueryProviderProps) {
  const persisted = persistQueryCache(client, persistence);
  const restoring = useSyncExternalStore(
    persisted.subscribe,
    persisted.isRestoring,
    persisted.isRestoring,
  );
  return (
    <QueryClientProvider client={client}>
      <IsRestoringProvider value={restoring}>{children}</IsRestoringProvider>
    </QueryClientProvider>
  );
}
