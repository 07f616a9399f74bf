import { createFileRoute, redirect } from "@tanstack/react-router";
import { signedInGuard } from "@/features/shell/guards";
import { SignedInLayout } from "@/features/shell/signed-in-layout";

// The signed-in layout. Its guard runs before every signed-in screen; the admitted session is
// available to those screens as `session` in the route context.
export const Route = createFileRoute("/_app")({
  beforeLoad: async ({ context }) => {
    const outcome = await signedInGuard(context.guards);
    if ("redirect" in outcome) throw redirect(outcome.redirect);
    return { session: outcome.admit };
  },
  component: AppLayout,
});

function AppLayout() {
  const { session, useLiveUser } = Route.useRouteContext();
  const live = useLiveUser();
  // The live session has the latest name and picture; offline it is the admitted one.
  return <SignedInLayout user={live ?? session.user} />;
}
