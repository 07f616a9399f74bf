// The interface's RPC client: two transports sharing the base address and the session token
// (the ordinary one and the keep-alive one), each with the typed procedure catalogue.

import { type Catalog, createCatalog } from "./catalog";
import { createTransport, type TokenReader, type Transport } from "./transport";

export interface RpcClientOptions {
  /** SERVER_URL. */
  baseUrl: string;
  /** Reads the session token for every call; null when nobody is signed in with a token. */
  getToken: TokenReader;
  fetch?: typeof fetch;
}

export type RpcClient = Catalog & {
  /** Calls any procedure by path: `rpc.call(["catalog", "getWork"], { id })`. */
  readonly call: Transport["call"];
  readonly transport: Transport;
  /**
   * The same catalogue over the keep-alive transport, for reports sent while the page hides
   * or unloads: `rpc.keepAlive.library.updateProgress(report)`.
   */
  readonly keepAlive: Catalog & { readonly call: Transport["call"]; readonly transport: Transport };
};

export function createRpcClient(options: RpcClientOptions): RpcClient {
  const shared = {
    baseUrl: options.baseUrl,
    getToken: options.getToken,
    ...(options.fetch ? { fetch: options.fetch } : {}),
  };
  const transport = createTransport({ ...shared, keepAlive: false });
  const keepAliveTransport = createTransport({ ...shared, keepAlive: true });
  return {
    ...createCatalog(transport),
    call: transport.call,
    transport,
    keepAlive: {
      ...createCatalog(keepAliveTransport),
      call: keepAliveTransport.call,
      transport: keepAliveTransport,
    },
  };
}
