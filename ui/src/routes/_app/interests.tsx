import { createFileRoute } from "@tanstack/react-router";
import { InterestsSettingsScreen } from "@/features/account/interests-settings";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/interests")({
  staticData: { title: titled("account.interests") },
  component: InterestsSettingsScreen,
});
