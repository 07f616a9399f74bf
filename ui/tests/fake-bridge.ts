// A stand-in for the desktop shell's bridge in unit tests: records every call, answers from
// per-operation handlers (unknown operations are refused like the shell refuses them), and
// lets a test emit native events or deliver channel messages.
import type { ChannelHandle, NativeBridge, OsInfo } from "@/lib/bridge";

export type Handler = (args: Record<string, unknown> | undefined) => unknown;

export interface FakeBridge {
  readonly calls: Array<{ op: string; args: Record<string, unknown> | undefined }>;
  /** Operations called so far, in order. */
  ops(): string[];
  handle(op: string, handler: Handler): void;
  emit(event: string, payload?: unknown): void;
  deliver(channel: ChannelHandle, message: unknown): void;
  listenerCount(event: string): number;
  uninstall(): void;
}

export function installFakeBridge(
  handlers: Record<string, Handler> = {},
  os: Partial<OsInfo> = { platform: "linux" },
): FakeBridge {
  const table = new Map(Object.entries(handlers));
  const calls: FakeBridge["calls"] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const channels = new Map<number, (message: unknown) => void>();

  const bridge: NativeBridge = {
    async invoke(op, args) {
      calls.push({ op, args });
      const handler = table.get(op);
      if (!handler) throw new Error(`operation "${op}" is not allowed`);
      return handler(args);
    },
    channel(onMessage) {
      const id = channels.size + 1;
      channels.set(id, onMessage);
      return { __channel__: id };
    },
    async listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      listeners.set(event, set);
      set.add(handler);
      return () => {
        set.delete(handler);
      };
    },
  };

  Object.defineProperty(window, "__VANTORO_BRIDGE__", { value: bridge, configurable: true });
  Object.defineProperty(window, "__VANTORO_OS__", {
    value: { platform: "linux", ...os },
    configurable: true,
  });

  return {
    calls,
    ops: () => calls.map((c) => c.op),
    handle: (op, handler) => table.set(op, handler),
    emit: (event, payload) => {
      // A copy: a listener may unsubscribe while the event is delivered.
      for (const listener of Array.from(listeners.get(event) ?? [])) listener(payload);
    },
    deliver: (channel, message) => channels.get(channel.__channel__)?.(message),
    listenerCount: (event) => listeners.get(event)?.size ?? 0,
    uninstall: () => {
      Reflect.deleteProperty(window, "__VANTORO_BRIDGE__");
      Reflect.deleteProperty(window, "__VANTORO_OS__");
    },
  };
}
