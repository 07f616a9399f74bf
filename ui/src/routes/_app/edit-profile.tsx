import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/edit-profile")({
  staticData: { title: titled("profile.edit") },
  component: ComingLaterScreen,
});
