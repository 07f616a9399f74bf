import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";
import { helpSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/help")({
  validateSearch: helpSearch,
  staticData: { title: titled("account.help") },
  component: ComingLaterScreen,
});
