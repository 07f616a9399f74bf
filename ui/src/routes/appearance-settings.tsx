import { createFileRoute } from "@tanstack/react-router";
import { AppearanceSettings } from "@/features/account/appearance-settings";

export const Route = createFileRoute("/appearance-settings")({
  component: AppearanceSettings,
});
