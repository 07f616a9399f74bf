import { createFileRoute, Outlet, redirect } from "@tanstack/react-router";
import { authGuard } from "@/features/shell/guards";

// The authentication layout: no chrome of its own; its screens draw their own frame. A person
// whose account is complete never sees these screens.
export const Route = createFileRoute("/_auth")({
  beforeLoad: async ({ context, location }) => {
    const outcome = await authGuard(location.pathname, context.guards);
    if ("redirect" in outcome) throw redirect(outcome.redirect);
  },
  component: AuthLayout,
});

function AuthLayout() {
  return (
    <div className="h-full overflow-y-auto">
      <Outlet />
    </div>
  );
}
