// Actions: every call that changes something on the service runs as an action of the query
// cache. An action started while the platform reports no network waits (paused) and is sent
// once the network is back; one still waiting when the interface closes is kept with the cache
// on the device and sent once after the next start. Each action is defined in one place (its
// procedure, what it changes in the cache at once and puts back on failure, what it refreshes,
// the notice of its failure) and registered on the cache at start, so that a restored action
// knows how to send itself.
import {
  type MutationOptions,
  type NetworkMode,
  onlineManager,
  type QueryClient,
  type QueryKey,
  type UseMutationResult,
  useMutation,
  useMutationState,
  useQueryClient,
} from "@tanstack/react-query";
import { useRef, useSyncExternalStore } from "react";
import { toast } from "sonner";
import { i18n, type TextKey } from "@/lib/i18n";
import {
  type ErrorTextKey,
  errorTextKey,
  isRpcError,
  mutationKey,
  type ProcedurePath,
  type RpcClient,
} from "@/lib/rpc";

/** What an action's steps work with: the query cache and the procedure client. */
export interface ActionEnv {
  client: QueryClient;
  rpc: RpcClient;
}

export interface ActionDefinition<TVariables, TData = unknown, TSaved = unknown> {
  /** The procedure the action calls; its action key is the action's identity in the cache. */
  procedure: ProcedurePath;
  /** Sends the call. `variables` are kept on the device while the action waits: plain JSON. */
  send(rpc: RpcClient, variables: TVariables): Promise<TData>;
  /** Actions of one scope run one at a time, in the order they were started. */
  scope?: string;
  /** "online" (the default) waits while the platform reports no network; "always" never waits. */
  networkMode?: NetworkMode;
  /**
   * Runs when the action starts, before it is sent or waits: changes the cache at once and
   * returns what a failure needs to put back (kept on the device with a waiting action).
   */
  apply?(env: ActionEnv, variables: TVariables): TSaved | Promise<TSaved>;
  /** Puts back what `apply` changed; only when no other action of this key is waiting or running. */
  undo?(env: ActionEnv, variables: TVariables, saved: TSaved | undefined): void;
  /** After the service accepted the action: writes its answer into the cache. */
  succeeded?(env: ActionEnv, data: TData, variables: TVariables): void | Promise<void>;
  /**
   * Reads refreshed once the last action of this key has settled, whatever the outcome (the
   * action's promise settles after the refresh).
   */
  invalidates?(variables: TVariables): readonly QueryKey[];
  /** Title of the notice shown when the action fails; null when the screen shows the failure. */
  failureNotice: TextKey | null;
  /** Texts that replace the usual text of an error code for this action. */
  errorTexts?: Partial<Record<string, TextKey>>;
}

/** An action definition of any variables, answer and saved value. */
// biome-ignore lint/suspicious/noExplicitAny: a table of definitions of different types.
export type AnyActionDefinition = ActionDefinition<any, any, any>;

/** Defines an action; the definition is registered at start and used by `useAction`. */
export function defineAction<TVariables, TData = unknown, TSaved = unknown>(
  definition: ActionDefinition<TVariables, TData, TSaved>,
): ActionDefinition<TVariables, TData, TSaved> {
  return definition;
}

/** The action key of a definition (the procedure's key of type `mutation`). */
export function actionKey(definition: AnyActionDefinition): QueryKey {
  return mutationKey(definition.procedure) as unknown as QueryKey;
}

/** The text key to show for `error` of `definition`: its own text for the code, else the usual. */
export function actionErrorTextKey(
  definition: AnyActionDefinition,
  error: unknown,
): TextKey | ErrorTextKey {
  if (isRpcError(error) && definition.errorTexts) {
    const own = Object.hasOwn(definition.errorTexts, error.code)
      ? definition.errorTexts[error.code]
      : undefined;
    if (own) return own;
  }
  return errorTextKey(error);
}

/** The notice title a screen chose for its runs of an action (kept with a waiting action). */
function noticeOf(meta: Record<string, unknown> | undefined): TextKey | undefined {
  const notice = meta?.failureNotice;
  return typeof notice === "string" ? (notice as TextKey) : undefined;
}

/**
 * Shows the failure notice of `definition` (or the title `title` a screen chose instead),
 * worded in the interface language.
 */
export function showActionFailure(
  definition: AnyActionDefinition,
  error: unknown,
  title: TextKey | null = definition.failureNotice,
): void {
  if (title === null) return;
  toast.error(i18n.t(title), {
    description: i18n.t(actionErrorTextKey(definition, error)),
  });
}

/** Whether no other action of `definition`'s key is waiting or running besides the settling one. */
function isLastOfItsKey(client: QueryClient, definition: AnyActionDefinition): boolean {
  return client.isMutating({ mutationKey: actionKey(definition) }) <= 1;
}

/**
 * The cache options of an action: the same whether it is started by a screen or restored from
 * the device and resumed.
 */
export function actionOptions<TVariables, TData, TSaved>(
  definition: ActionDefinition<TVariables, TData, TSaved>,
  env: ActionEnv,
): MutationOptions<TData, unknown, TVariables, TSaved | undefined> {
  return {
    mutationKey: actionKey(definition),
    mutationFn: (variables) => definition.send(env.rpc, variables),
    ...(definition.scope ? { scope: { id: definition.scope } } : {}),
    ...(definition.networkMode ? { networkMode: definition.networkMode } : {}),
    onMutate: (variables) => definition.apply?.(env, variables),
    onSuccess: (data, variables) => definition.succeeded?.(env, data, variables),
    onError: (error, variables, saved, context) => {
      if (isLastOfItsKey(env.client, definition)) definition.undo?.(env, variables, saved);
      const title = definition.failureNotice === null ? null : noticeOf(context.meta);
      showActionFailure(definition, error, title ?? definition.failureNotice);
    },
    onSettled: async (_data, _error, variables) => {
      if (!definition.invalidates || !isLastOfItsKey(env.client, definition)) return;
      await Promise.all(
        definition
          .invalidates(variables)
          .map((queryKey) => env.client.invalidateQueries({ queryKey })),
      );
    },
  };
}

/**
 * Registers every definition on `client`, so that an action restored from the device sends
 * itself when resumed. Must run before the cache is restored.
 */
export function registerActions(
  client: QueryClient,
  rpc: RpcClient,
  definitions: readonly AnyActionDefinition[],
): void {
  const env = { client, rpc };
  for (const definition of definitions) {
    client.setMutationDefaults(actionKey(definition), actionOptions(definition, env));
  }
}

export interface RunCallbacks<TData> {
  /** After the action succeeded (and its refreshes were done), while the screen is shown. */
  onSuccess?(data: TData): void | Promise<void>;
  /** After the action failed (its notice is already shown), while the screen is shown. */
  onError?(error: unknown): void;
}

export type ActionState<TVariables, TData> = UseMutationResult<
  TData,
  unknown,
  TVariables,
  unknown
> & {
  /** Starts the action; every call is its own action. */
  run(variables: TVariables, callbacks?: RunCallbacks<TData>): void;
  /** Starts the action unless this screen's last one is still waiting or running. */
  runOnce(variables: TVariables, callbacks?: RunCallbacks<TData>): void;
  /** The text key of the last failure, or null. */
  errorTextKey: TextKey | ErrorTextKey | null;
};

export interface UseActionOptions {
  /** The notice title of this screen's failures, instead of the definition's. */
  failureNotice?: TextKey;
}

/** The action of `definition` for a screen: its state, and `run` to start it. */
export function useAction<TVariables, TData, TSaved>(
  definition: ActionDefinition<TVariables, TData, TSaved>,
  rpc: RpcClient,
  options: UseActionOptions = {},
): ActionState<TVariables, TData> {
  const client = useQueryClient();
  const mutation = useMutation(
    {
      ...actionOptions(definition, { client, rpc }),
      ...(options.failureNotice ? { meta: { failureNotice: options.failureNotice } } : {}),
    },
    client,
  );
  const running = useRef(false);

  const run = (variables: TVariables, callbacks: RunCallbacks<TData> = {}) => {
    mutation.mutate(variables, {
      onSuccess: (data) => callbacks.onSuccess?.(data),
      onError: (error) => callbacks.onError?.(error),
    });
  };
  const runOnce = (variables: TVariables, callbacks: RunCallbacks<TData> = {}) => {
    if (running.current) return;
    running.current = true;
    mutation.mutate(variables, {
      onSuccess: (data) => callbacks.onSuccess?.(data),
      onError: (error) => callbacks.onError?.(error),
      onSettled: () => {
        running.current = false;
      },
    });
  };
  return {
    ...mutation,
    run,
    runOnce,
    errorTextKey: mutation.isError ? actionErrorTextKey(definition, mutation.error) : null,
  };
}

/**
 * Whether an action of `definition` is waiting for the network (started or restored while the
 * platform reports no network), for a screen to say that it will be sent later.
 */
export function useActionWaiting(definition: AnyActionDefinition): boolean {
  const online = useSyncExternalStore(
    (listener) => onlineManager.subscribe(listener),
    () => onlineManager.isOnline(),
  );
  const waiting = useMutationState({
    filters: {
      mutationKey: actionKey(definition),
      status: "pending",
      predicate: (mutation) => mutation.state.isPaused,
    },
    select: (mutation) => mutation.mutationId,
  });
  return !online && waiting.length > 0;
}
