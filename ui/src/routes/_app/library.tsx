import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";
import { librarySearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/library")({
  validateSearch: librarySearch,
  staticData: { title: titled("tabs.library") },
  component: ComingLaterScreen,
});
