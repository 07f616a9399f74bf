import { createFileRoute } from "@tanstack/react-router";
import { ComingLaterPage } from "@/components/coming-later";

export const Route = createFileRoute("/_auth/choose-username")({
  component: ComingLaterPage,
});
