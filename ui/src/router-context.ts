import type { QueryClient } from "@tanstack/react-query";
import type { RpcClient } from "@/lib/rpc";

/** What every route can reach. */
export interface RouterContext {
  queryClient: QueryClient;
  rpc: RpcClient;
}
