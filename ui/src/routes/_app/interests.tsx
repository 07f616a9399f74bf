import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/interests")({
  staticData: { title: titled("account.interests") },
  component: ComingLaterScreen,
});
