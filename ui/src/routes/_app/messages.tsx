import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";
import { messagesSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/messages")({
  validateSearch: messagesSearch,
  staticData: { title: titled("tabs.messages") },
  component: ComingLaterScreen,
});
