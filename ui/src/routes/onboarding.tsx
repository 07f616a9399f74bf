import { createFileRoute, redirect } from "@tanstack/react-router";
import { ComingLaterPage } from "@/components/coming-later";
import { onboardingGuard } from "@/features/shell/guards";

export const Route = createFileRoute("/onboarding")({
  beforeLoad: async ({ context }) => {
    const outcome = await onboardingGuard(context.guards);
    if ("redirect" in outcome) throw redirect(outcome.redirect);
  },
  component: ComingLaterPage,
});
