import { createFileRoute, redirect } from "@tanstack/react-router";
import { WelcomeSlidesScreen } from "@/features/account/welcome-slides";
import { onboardingGuard } from "@/features/shell/guards";

export const Route = createFileRoute("/onboarding")({
  beforeLoad: async ({ context }) => {
    const outcome = await onboardingGuard(context.guards);
    if ("redirect" in outcome) throw redirect(outcome.redirect);
  },
  component: WelcomeSlidesScreen,
});
