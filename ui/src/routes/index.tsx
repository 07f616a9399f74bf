import { createFileRoute, redirect } from "@tanstack/react-router";
import { firstScreen } from "@/features/shell/guards";

// The introduction on a first start, sign-in once it was completed.
export const Route = createFileRoute("/")({
  beforeLoad: async ({ context }) => {
    throw redirect(await firstScreen(context.guards));
  },
});
