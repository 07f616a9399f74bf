import { createFileRoute } from "@tanstack/react-router";
import { ChooseUsernameScreen } from "@/features/account/choose-username";

export const Route = createFileRoute("/_auth/choose-username")({
  component: ChooseUsernameScreen,
});
