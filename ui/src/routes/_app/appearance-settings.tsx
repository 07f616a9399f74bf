import { createFileRoute } from "@tanstack/react-router";
import { AppearanceSettings } from "@/features/account/appearance-settings";
import { titled } from "@/features/shell/route-meta";

export const Route = createFileRoute("/_app/appearance-settings")({
  staticData: { title: titled("settings.appearance") },
  component: AppearanceSettings,
});
