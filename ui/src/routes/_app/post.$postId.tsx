import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";
import { postSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/post/$postId")({
  validateSearch: postSearch,
  staticData: { title: titled("feed.post") },
  // A new postId builds the screen anew, so nothing of one item leaks into the next.
  remountDeps: ({ params }) => params.postId,
  component: ComingLaterScreen,
});
