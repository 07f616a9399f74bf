import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";
import { accountSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/account")({
  validateSearch: accountSearch,
  staticData: { title: titled("web:settingsPage.security") },
  component: ComingLaterScreen,
});
