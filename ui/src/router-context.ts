import type { QueryClient } from "@tanstack/react-query";
import type { GuardServices, ShellUser } from "@/features/shell/guards";
import type { RpcClient } from "@/lib/rpc";

/** What every route can reach. */
export interface RouterContext {
  queryClient: QueryClient;
  rpc: RpcClient;
  /** What the route guards decide from. */
  guards: GuardServices;
  /** The live session's person for the navigation shell (a hook); null while unknown. */
  useLiveUser: () => ShellUser | null;
}
