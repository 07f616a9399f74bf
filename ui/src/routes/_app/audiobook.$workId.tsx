import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";
import { audiobookSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/audiobook/$workId")({
  validateSearch: audiobookSearch,
  staticData: { title: titled("audiobook.nowPlaying"), fullWindow: true },
  // A new workId builds the screen anew, so nothing of one item leaks into the next.
  remountDeps: ({ params }) => params.workId,
  component: ComingLaterScreen,
});
