import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";
import { readerSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/read/$chapterId")({
  validateSearch: readerSearch,
  staticData: { title: titled("common.reader"), fullWindow: true },
  // A new chapterId builds the screen anew, so nothing of one item leaks into the next.
  remountDeps: ({ params }) => params.chapterId,
  component: ComingLaterScreen,
});
