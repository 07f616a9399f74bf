// A test page built like the interface (same build-time configuration, same modules) that lets
// the end-to-end tests drive the interface's own RPC client from inside the browser.

import { isRpcError, type Work } from "@/lib/rpc";
import { rpc } from "@/lib/rpc-client";

export type ProbeOutcome<T> =
  | { ok: true; value: T }
  | { ok: false; error: { name: string; message: string; code?: string; status?: number } };

export interface TransportProbe {
  getWork(id: string): Promise<ProbeOutcome<Work>>;
}

declare global {
  interface Window {
    transportProbe?: TransportProbe;
  }
}

async function outcome<T>(call: () => Promise<T>): Promise<ProbeOutcome<T>> {
  try {
    return { ok: true, value: await call() };
  } catch (error) {
    if (isRpcError(error)) {
      const { name, message, code, status } = error;
      return { ok: false, error: { name, message, code, status } };
    }
    const { name, message } = error as Error;
    return { ok: false, error: { name, message } };
  }
}

window.transportProbe = {
  getWork: (id) => outcome(() => rpc.catalog.getWork({ id })),
};
