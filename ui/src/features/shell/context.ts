import { useRouter } from "@tanstack/react-router";
import type { RpcClient } from "@/lib/rpc";

/** The page's RPC client, from the router's context. */
export function useRpc(): RpcClient {
  return useRouter().options.context.rpc;
}
