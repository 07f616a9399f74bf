// The page's one query cache, with its policy and its copy on the device: see `@/lib/query`.
export { queryClient } from "./query";
