import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterScreen } from "@/components/coming-later";

export const Route = createFileRoute("/_app/genre/$genre")({
  staticData: { title: (params, t) => params.genre || t("catalog.browseGenres") },
  component: ComingLaterScreen,
});
