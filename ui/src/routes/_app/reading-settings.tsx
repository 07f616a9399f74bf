import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/reading-settings")({
  staticData: { title: titled("settings.reading") },
  component: ComingLaterScreen,
});
