import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/club-members/$clubId")({
  staticData: { title: titled("community.membersTitle") },
  // A new clubId builds the screen anew, so nothing of one item leaks into the next.
  remountDeps: ({ params }) => params.clubId,
  component: ComingLaterScreen,
});
