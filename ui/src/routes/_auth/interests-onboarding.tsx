import { createFileRoute } from "@tanstack/react-router";
import { InterestsStepScreen } from "@/features/account/interests-step";

export const Route = createFileRoute("/_auth/interests-onboarding")({
  component: InterestsStepScreen,
});
