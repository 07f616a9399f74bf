import { createFileRoute, redirect } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import type { ShellUser } from "@/features/shell/guards";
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

/** Reads the live session (which asks the service) and hands its person up. */
function LiveUser({ onChange }: { onChange(user: ShellUser | null): void }) {
  const { useLiveUser } = Route.useRouteContext();
  const user = useLiveUser();
  useEffect(() => onChange(user), [user, onChange]);
  return null;
}

function AppLayout() {
  const { session } = Route.useRouteContext();
  const [live, setLive] = useState<ShellUser | null>(null);
  // The live session has the latest name and picture. Admitted offline from the snapshot, the
  // service is not asked: the snapshot's person is shown.
  return (
    <>
      {!session.fromSnapshot && <LiveUser onChange={setLive} />}
      <SignedInLayout user={(session.fromSnapshot ? null : live) ?? session.user} />
    </>
  );
}
