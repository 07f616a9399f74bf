import { createFileRoute, redirect } from "@tanstack/react-router";
import { SettingsHubScreen } from "@/features/settings/settings-hub";
import { titled } from "@/features/shell/route-meta";
import { settingsSearch } from "@/features/shell/search";

export const Route = createFileRoute("/_app/settings")({
  validateSearch: settingsSearch,
  // Deleting the account is confirmed on the account screen.
  beforeLoad: ({ search }) => {
    if (search.confirmDelete) {
      throw redirect({ to: "/account", search: { confirmDelete: 1 }, replace: true });
    }
  },
  staticData: { title: titled("settings.title") },
  component: SettingsHubScreen,
});
