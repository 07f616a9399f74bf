import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/dm/$conversationId")({
  staticData: { title: titled("messages.title") },
  // A new conversationId builds the screen anew, so nothing of one item leaks into the next.
  remountDeps: ({ params }) => params.conversationId,
  component: ComingLaterScreen,
});
