import { QueryClient } from "@tanstack/react-query";

/** The page's one query cache, created while the modules load. */
export const queryClient = new QueryClient();
